#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace quillet {

// Left / PageUp and Right / PageDown on a header control (or anything in
// it) press its previous and next buttons, when those may be pressed. The
// control takes focus on a click or Tab so that the keys reach it.
class StatsStepKeys : public QObject {
public:
    StatsStepKeys(QWidget* area, QAbstractButton* previous, QAbstractButton* next);

    // The button a key presses, or null.
    QAbstractButton* buttonFor(int key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* _previous;
    QAbstractButton* _next;
};

}  // namespace quillet
