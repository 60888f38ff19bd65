#pragma once

#include <QScrollArea>

namespace quillet {

// A dialog's upper part: as tall as its content (a picture grows it once
// loaded), up to a cap, past which it scrolls, so the buttons below it stay
// in view.
class CappedScrollArea : public QScrollArea {
public:
    CappedScrollArea(int cap, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int _cap;
};

}  // namespace quillet
