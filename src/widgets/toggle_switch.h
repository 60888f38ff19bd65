#pragma once

#include <QAbstractButton>

namespace quillet {

// An on/off switch: a rounded track with a knob, in the accent colour when
// on. It toggles on click and on Space, and greys out when disabled.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
