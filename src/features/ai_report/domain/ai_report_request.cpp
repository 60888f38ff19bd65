#include "features/ai_report/domain/ai_report_request.h"

namespace quillet {

QString wireName(AiReportKind) { return QStringLiteral("budget_cycle"); }

QString reasonName(AiReportIneligibleReason reason) {
    switch (reason) {
    case AiReportIneligibleReason::offline:
        return QStringLiteral("offline");
    case AiReportIneligibleReason::notEnoughData:
        return QStringLiteral("notEnoughData");
    case AiReportIneligibleReason::noBudget:
        break;
    }
    return QStringLiteral("noBudget");
}

AiReportKey AiReportRequest::key() const {
    return {scope, wireName(kind), cycle.start.toLocalTime().date().toString(Qt::ISODate),
            cycle.end.toLocalTime().date().toString(Qt::ISODate)};
}

}  // namespace quillet
