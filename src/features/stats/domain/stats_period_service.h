#pragma once

#include "base/result.h"
#include "features/stats/domain/stats_date_range.h"
#include "features/stats/domain/stats_period_mode.h"
#include "features/stats/domain/stats_period_range.h"

#include <QDateTime>

#include <optional>

namespace quillet {

// The arithmetic of statistics periods in local time. Every date is built
// from calendar fields, so stepping a week, a month or a year never lands an
// hour off across a daylight-saving change. Operations that need the
// current time take it as `now`.
class StatsPeriodService {
public:
    // The period of `mode` that holds the anchor (the current one without
    // an anchor). `custom` uses the custom range; without one it falls back
    // to the current month, reported as `monthly`.
    static StatsPeriodRange resolve(StatsPeriodMode mode, const std::optional<QDateTime>& anchor, const QDateTime& now,
                                    const std::optional<StatsDateRange>& custom = std::nullopt);

    static StatsPeriodRange weeklyRange(const QDateTime& anchor, const QDateTime& now);
    static StatsPeriodRange monthlyRange(const QDateTime& anchor, const QDateTime& now);
    static StatsPeriodRange yearlyRange(const QDateTime& anchor, const QDateTime& now);
    // The days of both dates and all between, whichever comes first.
    static StatsPeriodRange customRange(const QDateTime& first, const QDateTime& second, const QDateTime& now);

    // The Monday, the 1st of the month, January 1st, at local midnight.
    static QDateTime weekAnchor(const QDateTime& date);
    static QDateTime monthAnchor(const QDateTime& date);
    static QDateTime yearAnchor(const QDateTime& date);

    // The following period's anchor; none for `custom` and for a period
    // that has not begun at `now`.
    static std::optional<QDateTime> nextAnchor(StatsPeriodMode mode, const QDateTime& anchor, const QDateTime& now);
    // The preceding period's anchor; a custom span has none, which is
    // refused with a failure rather than thrown at a screen.
    static Result<QDateTime> previousAnchor(StatsPeriodMode mode, const QDateTime& anchor);
    // Whether the preceding period reaches the first day that holds data.
    static bool canGoPrevious(StatsPeriodMode mode, const QDateTime& anchor, const std::optional<QDateTime>& firstDataDate);

    // The custom range of a shortcut ending today.
    static StatsPeriodRange quickChipRange(StatsQuickChip chip, const QDateTime& now);

private:
    static StatsPeriodRange build(StatsPeriodMode mode, const QDateTime& start, const QDateTime& end, const QDateTime& now);
};

}  // namespace quillet
