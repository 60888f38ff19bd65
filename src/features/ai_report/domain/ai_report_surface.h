#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The analytics surface of a report scope: "stats", "stats_shared",
// "budget_report", "budget_report_shared", "custom_budget" or "unknown".
QString aiReportSurfaceOf(const std::optional<QString>& scope);

}  // namespace quillet
