#pragma once

#include "features/ai_report/domain/ai_report_entity.h"
#include "features/ai_report/domain/ai_report_request.h"
#include "features/ai_report/presentation/ai_report_ui_state.h"

#include <functional>

class QWidget;

namespace quillet {

// The upper part of the AI report sheet for each state: the spinner while
// the narrative is written, the narrative itself, the failure note with its
// retry, the banner of a narrative made before the spending changed, and the
// reason why no report can be made. The narrative is outside text: plain.
class AiReportNarrativeViews {
public:
    static QWidget* spinner(int height, const QString& objectName, QWidget* parent);
    static QWidget* loading(QWidget* parent);
    static QWidget* narrative(const AiReportEntity& report, QWidget* parent);
    // The retry button only when `retryable`; it calls `onRetry` once.
    static QWidget* failed(AiReportFailureKind kind, bool retryable, std::function<void()> onRetry, QWidget* parent);
    static QWidget* staleBanner(std::function<void()> onRegenerate, QWidget* parent);
    static QWidget* ineligible(AiReportIneligibleReason reason, QWidget* parent);
    // A request that could not be put together: its message alone.
    static QWidget* requestFailure(const QString& message, QWidget* parent);

    // The icon of a section by its id: main a speedometer, notable a light
    // bulb, action a flag, anything else a circle.
    static QString sectionIcon(const QString& id);
};

}  // namespace quillet
