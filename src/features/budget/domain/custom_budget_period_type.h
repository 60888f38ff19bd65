#pragma once

#include <QString>

#include <optional>

namespace quillet {

// How a custom budget repeats. Stored as text; the order is the stored order.
enum class CustomBudgetPeriodType { oneOff, monthly, everyNDays };

// "one_off", "monthly", "every_n_days".
QString dbValueOf(CustomBudgetPeriodType type);
// Any other text, and none, reads as monthly.
CustomBudgetPeriodType customBudgetPeriodTypeFromDbValue(const std::optional<QString>& text);
// "CustomBudgetPeriodType.oneOff", for logs and debug texts.
QString debugTextOf(CustomBudgetPeriodType type);

}  // namespace quillet
