/*
 * Drives a chart transition with one reusable animation: a restart stops it, swaps its progress
 * handler and runs it again from zero.
 */
#include "widgets/chart_progress_animation.h"

#include <QWidget>

namespace quillet {

void restartChartProgress(QWidget* owner, QPointer<QVariantAnimation>& animation, const QString& objectName, int durationMs,
                          std::function<void(qreal)> onProgress) {
    if (!animation) {
        animation = new QVariantAnimation(owner);
        animation->setObjectName(objectName);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::Linear);
    }
    animation->stop();
    // Drops the previous handler; otherwise every restart would add one more.
    animation->disconnect(owner);
    animation->setDuration(durationMs);
    // Reports the starting state at once, and must precede the move of the callback below.
    onProgress(0.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [onProgress = std::move(onProgress)](const QVariant& value) { onProgress(value.toReal()); });
    animation->start();
}

}  // namespace quillet
