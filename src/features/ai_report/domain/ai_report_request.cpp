/*
 * Turns a request's enums into text and builds its key. The key holds only scope, kind and the
 * cycle's local dates, so requests differing just in budgets, names or filters share it.
 */
#include "features/ai_report/domain/ai_report_request.h"

#include "features/ai_report/domain/ai_report_figures.h"

namespace quillet {

QString wireName(AiReportKind) { return QStringLiteral("budget_cycle"); }

QString reasonName(AiReportIneligibleReason reason) {
    switch (reason) {
    case AiReportIneligibleReason::offline:
        return QStringLiteral("offline");
    case AiReportIneligibleReason::notEnoughData:
        return QStringLiteral("notEnoughData");
    // Breaks to the final return, which gives every path a value.
    case AiReportIneligibleReason::noBudget:
        break;
    }
    return QStringLiteral("noBudget");
}

AiReportKey AiReportRequest::key() const {
    return {scope, wireName(kind), AiReportFigures::isoDate(cycle.start.toLocalTime().date()),
            AiReportFigures::isoDate(cycle.end.toLocalTime().date())};
}

}  // namespace quillet
