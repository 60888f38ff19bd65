#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace quillet {

// Fades its child (a floating button) out while hidden and back in
// otherwise, over 250 ms each way, from wherever the fade stands. A child
// that is nearly invisible lets clicks through to what lies below.
class ScrollHiddenFade : public QWidget {
public:
    ScrollHiddenFade(QWidget* child, bool hidden, QWidget* parent = nullptr);

    static constexpr int kDurationMs = 250;
    static constexpr double kIgnorePointerBelow = 0.1;

    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    // 0 shown, 1 hidden; the opacity is 1 minus this value eased.
    double animationValue() const { return _value; }
    double opacity() const;
    QWidget* child() const { return _child; }

private:
    void apply();

    QWidget* _child;
    QGraphicsOpacityEffect* _effect;
    QVariantAnimation* _animation;
    bool _hidden;
    double _value;
};

}  // namespace quillet
