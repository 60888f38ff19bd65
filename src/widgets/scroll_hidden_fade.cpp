/*
 * Wraps a child widget and fades it through an opacity effect. setHidden aims one animation at 0
 * or 1, each value it reports lands in _value, and apply() turns that into opacity and mouse
 * transparency. Neither widget is hidden in Qt's sense, so the child keeps its place in the
 * layout.
 */
#include "widgets/scroll_hidden_fade.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {
// The standard cubic ease-out and ease-in curves.
QEasingCurve cubic(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}
const QEasingCurve& easeOut() {
    static const QEasingCurve curve = cubic(QPointF(0, 0), QPointF(0.58, 1));
    return curve;
}
const QEasingCurve& easeIn() {
    static const QEasingCurve curve = cubic(QPointF(0.42, 0), QPointF(1, 1));
    return curve;
}
}  // namespace

ScrollHiddenFade::ScrollHiddenFade(QWidget* child, bool hidden, QWidget* parent)
    : QWidget(parent),
      _child(child),
      _effect(new QGraphicsOpacityEffect(this)),
      _animation(new QVariantAnimation(this)),
      _hidden(hidden),
      _value(hidden ? 1 : 0) {
    setObjectName(QStringLiteral("scroll_hidden_fade"));
    _animation->setObjectName(QStringLiteral("scroll_hidden_fade_animation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    child->setGraphicsEffect(_effect);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _value = value.toDouble();
        apply();
    });
    apply();
}

void ScrollHiddenFade::setHidden(bool hidden) {
    // Asking for the present state again must not restart a running fade.
    if (hidden == _hidden) return;
    _hidden = hidden;
    // Runs towards the new end from where the fade stands, at the speed of a
    // full fade of 250 ms.
    const double from = _value;
    const double target = hidden ? 1 : 0;
    {
        // Setting new end points re-evaluates the old run; that value is
        // not the fade's.
        const QSignalBlocker quiet(_animation);
        _animation->stop();
        // From 0.4 towards 1 the distance is 0.6, so the run takes 150 ms. The floor of 1 covers a
        // change of direction before the value has moved.
        _animation->setDuration(std::max(1, static_cast<int>(std::lround(kDurationMs * std::abs(target - from)))));
        _animation->setStartValue(from);
        _animation->setEndValue(target);
        _animation->setCurrentTime(0);
    }
    _animation->start();
    // The direction picks the easing curve, so the opacity can change even while _value stands
    // still.
    apply();
}

double ScrollHiddenFade::opacity() const {
    // Hiding follows ease-out from 0 to 1 and showing follows ease-in backwards from 1 to 0, so
    // both change fast at first and settle slowly. The curves agree at 0 and 1.
    const double eased = (_hidden ? easeOut() : easeIn()).valueForProgress(_value);
    return std::clamp(1.0 - eased, 0.0, 1.0);
}

void ScrollHiddenFade::apply() {
    const double shown = opacity();
    _effect->setOpacity(shown);
    // At full opacity the effect is switched off, and the child paints directly.
    _effect->setEnabled(shown < 1);
    _child->setAttribute(Qt::WA_TransparentForMouseEvents, shown < kIgnorePointerBelow);
    // The wrapper must let the mouse through as well, or clicks passing the child would stop here.
    setAttribute(Qt::WA_TransparentForMouseEvents, shown < kIgnorePointerBelow);
}

}  // namespace quillet
