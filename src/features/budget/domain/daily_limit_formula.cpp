#include "features/budget/domain/daily_limit_formula.h"

#include "core/rounding.h"

#include <algorithm>

namespace quillet {

qint64 DailyLimitFormula::computeBaseDailyLimit(qint64 monthlyBudget, std::optional<qint64> dailySeedAmount, int cycleLength,
                                                bool isCumulativeMode, bool isDailyMode, int remainingDays,
                                                qint64 spentBeforeToday) {
    if (!isDailyMode) return roundedQuotient(monthlyBudget - spentBeforeToday, remainingDays > 0 ? remainingDays : 1);

    qint64 seed = 0;
    if (dailySeedAmount && *dailySeedAmount >= 1) seed = *dailySeedAmount;
    else if (cycleLength >= 1) seed = roundedQuotient(monthlyBudget, cycleLength);
    if (!isCumulativeMode) return seed;

    // Every day so far adds one seed; everything spent earlier is taken off,
    // so savings roll forward and overspending stays a debt.
    const int dayIndex = cycleLength < 1 ? 1 : std::clamp(cycleLength - remainingDays + 1, 1, cycleLength);
    return seed * dayIndex - spentBeforeToday;
}

}  // namespace quillet
