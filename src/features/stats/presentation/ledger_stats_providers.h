#pragma once

#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/domain/stats_chart_data.h"
#include "features/stats/presentation/ledger_stats_keys.h"
#include "models/income.h"
#include "models/income_category.h"
#include "platform/state/provider.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quillet {

// The statistics questions of any ledger, one state object each, released
// when unwatched. For the personal ledger each answers with the personal
// state object of the same question, so its value, its loading and its
// error pass through unchanged. For a shared ledger each follows the data
// version, awaits the ledger's statistics source and applies the same rules
// itself; a failed source fails them all with its error. Of a shared
// ledger, what screens show as a chart or a card fails with the source's
// message, and the supporting reads fall back as each says.

// Expenses by category per bucket (fails with the message).
extern const FutureFamilyProvider<StatsChartData, LedgerChartKey> ledgerStatsChartDataProvider;
// Incomes by category per bucket (unreadable incomes count as none).
extern const FutureFamilyProvider<StatsChartData, LedgerIncomeChartKey> ledgerIncomeStatsChartDataProvider;
// The span of the expenses' dates (none when unreadable).
extern const FutureFamilyProvider<std::optional<LedgerDateSpan>, LedgerRef> ledgerExpenseDateRangeProvider;
// The span of the incomes' dates (none when unreadable).
extern const FutureFamilyProvider<std::optional<LedgerDateSpan>, LedgerRef> ledgerIncomeDateRangeProvider;
// Whether the ledger has an income (false when unreadable).
extern const FutureFamilyProvider<bool, LedgerRef> ledgerHasAnyIncomeProvider;
// The income categories (empty when unreadable).
extern const FutureFamilyProvider<QList<IncomeCategory>, LedgerRef> ledgerIncomeCategoriesProvider;
// The incomes of the cycle's whole days (fails with the message).
extern const FutureFamilyProvider<QList<Income>, LedgerCycleKey> ledgerCycleIncomesProvider;
// The ledger summary of the range; of a shared ledger a failed expense or
// income read fails it with the message.
extern const FutureFamilyProvider<PeriodLedgerSummary, LedgerRangeKey> ledgerPeriodSummaryProvider;
// Per category id, the budget-counted expenses of the calendar month before,
// each cut to a whole number (an unreadable month counts none).
extern const FutureFamilyProvider<QMap<QString, qint64>, LedgerYearMonthKey> ledgerPreviousCalendarMonthAmountsProvider;
// Per category key, the incomes of the calendar month before, each rounded
// (empty when unreadable).
extern const FutureFamilyProvider<QMap<QString, qint64>, LedgerYearMonthKey> ledgerPreviousCalendarMonthIncomeAmountsProvider;
// Every day of the cycle with its spending, by the same path for both
// ledgers (fails with the message).
extern const FutureFamilyProvider<QList<DailyTrendData>, LedgerCycleKey> ledgerCycleDailyTrendProvider;

}  // namespace quillet
