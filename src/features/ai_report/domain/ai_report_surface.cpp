/*
 * Matches whole scopes by equality and scopes that carry an id by prefix, so "stats:shared:7"
 * gives "stats_shared", while "stats:7" fits no branch and ends as "unknown", just like a missing
 * scope.
 */
#include "features/ai_report/domain/ai_report_surface.h"

namespace quillet {

QString aiReportSurfaceOf(const std::optional<QString>& scope) {
    if (!scope) return QStringLiteral("unknown");
    if (*scope == QLatin1String("stats")) return QStringLiteral("stats");
    if (scope->startsWith(QLatin1String("stats:shared:"))) return QStringLiteral("stats_shared");
    if (*scope == QLatin1String("personal")) return QStringLiteral("budget_report");
    if (scope->startsWith(QLatin1String("shared:"))) return QStringLiteral("budget_report_shared");
    if (scope->startsWith(QLatin1String("custom:"))) return QStringLiteral("custom_budget");
    return QStringLiteral("unknown");
}

}  // namespace quillet
