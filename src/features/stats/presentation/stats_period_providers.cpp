/*
 * Holds the period choices of the statistics screens and works out the span of dates that have
 * data. The choices are plain state that starts at the monthly mode with no anchors and no custom
 * range. The span joins the income span, awaited from its own provider, with an expense span read
 * from the store.
 */
#include "features/stats/presentation/stats_period_providers.h"

#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// Folds a failed read into "no span", so the caller has one absent case to handle.
std::optional<LedgerDateSpan> spanOrNone(const Result<std::optional<LedgerDateSpan>>& read) {
    return read.isSuccess() ? read.value() : std::nullopt;
}

// The income span is incomeDateRangeProvider's, which the income charts
// watch too: one read of it serves both.
QCoro::Task<std::optional<LedgerDateSpan>> dataDateSpan(ProviderContainer& container, std::shared_ptr<ExpenseRepository> expenseStore) {
    // The expense store is read after this wait, once the income span has settled.
    const std::optional<LedgerDateSpan> incomes = co_await container.future(incomeDateRangeProvider);
    const Result<std::optional<LedgerDateSpan>> expenseRead = expenseStore->getExpenseDateRange();
    const std::optional<LedgerDateSpan> expenses = spanOrNone(expenseRead);
    // With one side missing the other is the whole answer; with both missing the result is empty.
    if (!expenses || !incomes) co_return expenses ? expenses : incomes;
    // The later date comes first in this initializer. Expenses from 3 March to 20 May and incomes
    // from 1 January to 10 April give 20 May and 1 January.
    co_return LedgerDateSpan{std::max(expenses->maxDate, incomes->maxDate), std::min(expenses->minDate, incomes->minDate)};
}

}  // namespace

const StateProvider<StatsPeriodMode> statsPeriodModeProvider{StatsPeriodMode::monthly,
                                                             QStringLiteral("statsPeriodModeProvider")};
const StateProvider<std::optional<QDateTime>> statsWeeklyAnchorProvider{std::optional<QDateTime>{},
                                                                        QStringLiteral("statsWeeklyAnchorProvider")};
const StateProvider<std::optional<QDateTime>> statsMonthlyAnchorProvider{std::optional<QDateTime>{},
                                                                         QStringLiteral("statsMonthlyAnchorProvider")};
const StateProvider<std::optional<QDateTime>> statsYearlyAnchorProvider{std::optional<QDateTime>{},
                                                                        QStringLiteral("statsYearlyAnchorProvider")};
const StateProvider<std::optional<StatsDateRange>> statsCustomRangeProvider{std::optional<StatsDateRange>{},
                                                                            QStringLiteral("statsCustomRangeProvider")};

const FutureProvider<std::optional<LedgerDateSpan>> statsDataDateRangeProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<LedgerDateSpan>> {
        // Follows the data version through the income span (watching both
        // would read this one twice a rise).
        ref.watch(incomeDateRangeProvider);
        return dataDateSpan(ref.container(), ref.watch(expenseRepositoryProvider));
    },
    QStringLiteral("statsDataDateRangeProvider"), /*autoDispose=*/true};

}  // namespace quillet
