#pragma once

#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/stats_date_range.h"
#include "features/stats/domain/stats_period_mode.h"
#include "platform/state/provider.h"

#include <QDateTime>

#include <optional>

namespace quillet {

// What the statistics screens chose; kept for the application's life. An
// absent anchor means the period that holds now, resolved afresh each time.
extern const StateProvider<StatsPeriodMode> statsPeriodModeProvider;
extern const StateProvider<std::optional<QDateTime>> statsWeeklyAnchorProvider;
extern const StateProvider<std::optional<QDateTime>> statsMonthlyAnchorProvider;
extern const StateProvider<std::optional<QDateTime>> statsYearlyAnchorProvider;
extern const StateProvider<std::optional<StatsDateRange>> statsCustomRangeProvider;

// The span of dates that hold any personal expense or income; none without
// data. A store that cannot be read counts as holding nothing. Read again
// after every data change; released when unwatched.
extern const FutureProvider<std::optional<LedgerDateSpan>> statsDataDateRangeProvider;

}  // namespace quillet
