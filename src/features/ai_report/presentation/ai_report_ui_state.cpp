/*
 * Sorts failure messages into kinds by searching the lowercased text for fixed fragments, and
 * gives each kind the name that goes into the outcome report.
 */
#include "features/ai_report/presentation/ai_report_ui_state.h"

namespace quillet {

// The first match wins: "Maintenance, rate limit reached" is rateLimited, not maintenance. Text
// with none of the fragments counts as transient.
AiReportFailureKind aiReportFailureKindOf(const QString& message) {
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("rate_limit")) || lower.contains(QLatin1String("rate limit")) ||
        lower.contains(QLatin1String("ratelimit")))
        return AiReportFailureKind::rateLimited;
    if (lower.contains(QLatin1String("maintenance"))) return AiReportFailureKind::maintenance;
    if (lower.contains(QLatin1String("ai_report_unsupported"))) return AiReportFailureKind::unsupported;
    if (lower.contains(QLatin1String("ai_report_empty_narrative"))) return AiReportFailureKind::emptyNarrative;
    return AiReportFailureKind::transient;
}

QString failureKindName(AiReportFailureKind kind) {
    switch (kind) {
    case AiReportFailureKind::rateLimited:
        return QStringLiteral("rateLimited");
    case AiReportFailureKind::maintenance:
        return QStringLiteral("maintenance");
    case AiReportFailureKind::unsupported:
        return QStringLiteral("unsupported");
    case AiReportFailureKind::emptyNarrative:
        return QStringLiteral("emptyNarrative");
    case AiReportFailureKind::transient:
        // Leaves the switch for the final return, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("transient");
}

}  // namespace quillet
