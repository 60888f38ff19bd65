#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace quillet {

// An indeterminate progress indicator: a turning arc. It turns only while it
// is on screen, so hidden spinners cost nothing.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(int diameter = 32, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    const QColor& colour() const { return _colour; }
    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _diameter;
    QColor _colour;
    QVariantAnimation* _rotation;
};

}  // namespace quillet
