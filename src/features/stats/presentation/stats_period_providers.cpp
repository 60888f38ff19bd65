#include "features/stats/presentation/stats_period_providers.h"

#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/income_repository_provider.h"
#include "features/stats/data/personal_ledger_stats_source.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

std::optional<LedgerDateSpan> spanOrNone(const Result<std::optional<LedgerDateSpan>>& read) {
    return read.isSuccess() ? read.value() : std::nullopt;
}

QCoro::Task<std::optional<LedgerDateSpan>> dataDateSpan(std::shared_ptr<LedgerStatsSource> source) {
    const Result<std::optional<LedgerDateSpan>> expenseRead = co_await source->getExpenseDateRange();
    const Result<std::optional<LedgerDateSpan>> incomeRead = co_await source->getIncomeDateRange();
    const std::optional<LedgerDateSpan> expenses = spanOrNone(expenseRead);
    const std::optional<LedgerDateSpan> incomes = spanOrNone(incomeRead);
    if (!expenses || !incomes) co_return expenses ? expenses : incomes;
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
        ref.watch(expenseDataVersionProvider);
        return dataDateSpan(std::make_shared<PersonalLedgerStatsSource>(ref.watch(expenseRepositoryProvider),
                                                                        ref.watch(incomeRepositoryProvider)));
    },
    QStringLiteral("statsDataDateRangeProvider"), /*autoDispose=*/true};

}  // namespace quillet
