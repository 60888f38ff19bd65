#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>

#include <functional>

class QWidget;

namespace quillet {

// Runs (or restarts) the 0-to-1 linear progress of a chart's change over
// `durationMs`, creating the animation under `owner` on first use. Each step
// hands the progress to `onProgress`; the caller repaints there.
void restartChartProgress(QWidget* owner, QPointer<QVariantAnimation>& animation, const QString& objectName, int durationMs,
                          std::function<void(qreal)> onProgress);

}  // namespace quillet
