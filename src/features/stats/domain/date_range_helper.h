#pragma once

#include "base/result.h"
#include "features/stats/domain/stats_date_range.h"

#include <QString>

#include <optional>

namespace quillet {

namespace stats {
// The periods of the category analysis. The expense search and the expense
// list have filters of their own.
enum class PeriodFilter { thisWeek, thisMonth, lastMonth, custom };
}  // namespace stats

// The ranges of the category analysis, relative to the clock's now. Its
// ranges end at 23:59:59 with a millisecond of 0, as the analysis always
// has; the reads cover whole days either way.
class DateRangeHelper {
public:
    // `custom` hands the given range back; without one it is refused.
    Result<StatsDateRange> getRange(stats::PeriodFilter filter,
                                    const std::optional<StatsDateRange>& customRange = std::nullopt) const;

    // Calendar days from the start's date to the end's, plus one: a
    // daylight-saving day counts once like any other.
    static int getDaysInRange(const StatsDateRange& range);
    // "3월 1일 ~ 31일", "3월 1일 ~ 4월 2일" or "2024년 12월 30일 ~ 2025년 1월 5일",
    // in Korean whatever the language.
    static QString formatRange(const StatsDateRange& range);
};

}  // namespace quillet
