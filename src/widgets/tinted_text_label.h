#pragma once

#include <QColor>
#include <QLabel>

namespace quillet {

// A plain-text label whose text colour changes without a style sheet. A
// new style sheet polishes the label again and drops its measured hints,
// which a key-figure tile paid on every change of tone; the application's
// style sheet colours every QLabel, so a palette would not hold either.
// With a tint set, an enabled label draws its text as QLabel does, in the
// tint; without one (or disabled) it is a QLabel.
class TintedTextLabel : public QLabel {
public:
    explicit TintedTextLabel(const QString& text, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return _tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _tint;
};

}  // namespace quillet
