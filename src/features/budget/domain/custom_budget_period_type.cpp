/*
 * Maps the period type to its stored text and back, and to a debug text. Reading compares against
 * the writer's own output, so the two directions cannot drift apart.
 */
#include "features/budget/domain/custom_budget_period_type.h"

namespace quillet {

QString dbValueOf(CustomBudgetPeriodType type) {
    switch (type) {
    case CustomBudgetPeriodType::oneOff: return QStringLiteral("one_off");
    case CustomBudgetPeriodType::monthly: return QStringLiteral("monthly");
    case CustomBudgetPeriodType::everyNDays: return QStringLiteral("every_n_days");
    }
    return QStringLiteral("monthly");
}

// The match is exact, including case: "one_off" reads as oneOff, but "ONE_OFF" falls through to
// monthly, as does an absent value.
CustomBudgetPeriodType customBudgetPeriodTypeFromDbValue(const std::optional<QString>& text) {
    for (CustomBudgetPeriodType type :
         {CustomBudgetPeriodType::oneOff, CustomBudgetPeriodType::monthly, CustomBudgetPeriodType::everyNDays}) {
        if (text && *text == dbValueOf(type)) return type;
    }
    return CustomBudgetPeriodType::monthly;
}

QString debugTextOf(CustomBudgetPeriodType type) {
    switch (type) {
    case CustomBudgetPeriodType::oneOff: return QStringLiteral("CustomBudgetPeriodType.oneOff");
    case CustomBudgetPeriodType::monthly: return QStringLiteral("CustomBudgetPeriodType.monthly");
    case CustomBudgetPeriodType::everyNDays: return QStringLiteral("CustomBudgetPeriodType.everyNDays");
    }
    // Reached just for a value outside the enumerators; the result is then an empty text.
    return {};
}

}  // namespace quillet
