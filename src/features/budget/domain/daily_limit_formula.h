#pragma once

#include <QtGlobal>

#include <optional>

namespace quillet {

// The one formula every daily amount of the application comes from (the
// dashboard, shared ledgers, the calendar, the settings preview, the expense
// list and reminders), so the same numbers appear everywhere.
class DailyLimitFormula {
public:
    // What may be spent today before the floor at 0; negative when earlier
    // spending in the rolling daily mode left a debt, or when more than the
    // budget went before today in the monthly mode.
    static qint64 computeBaseDailyLimit(qint64 monthlyBudget, std::optional<qint64> dailySeedAmount, int cycleLength,
                                        bool isCumulativeMode, bool isDailyMode, int remainingDays,
                                        qint64 spentBeforeToday);
};

}  // namespace quillet
