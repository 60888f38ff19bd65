/*
 * Builds the summary of a date range from the day spending rows and the incomes. Both stores are
 * read before the coroutine starts, so the watches are registered while the provider function runs
 * and the task works on results alone. The two reads fail differently: spending ends the task with
 * an error, income falls back to an empty list.
 */
#include "features/stats/presentation/period_ledger_summary_provider.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/income_repository_provider.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureFamilyProvider<PeriodLedgerSummary, StatsDateRange> periodLedgerSummaryProvider{
    [](Ref& ref, const StatsDateRange& range) -> QCoro::Task<PeriodLedgerSummary> {
        ref.watch(expenseDataVersionProvider);
        const std::shared_ptr<ExpenseRepository> expenses = ref.watch(expenseRepositoryProvider);
        const std::shared_ptr<IncomeRepository> incomes = ref.watch(incomeRepositoryProvider);
        // The day sums' reduced rows: the summary reads nothing else of an expense.
        const Result<QList<DaySpendingEntry>> spending = expenses->getDaySpending(range.start, range.end);
        const Result<QList<Income>> incomeRead = incomes->search(range.start, range.end, std::nullopt, std::nullopt);
        // The lambda captures nothing: its parameters are copied into the coroutine frame, whereas
        // captures would die with the temporary lambda.
        return [](Result<QList<DaySpendingEntry>> spending, QList<Income> incomes,
                  StatsDateRange range) -> QCoro::Task<PeriodLedgerSummary> {
            if (spending.isFailure()) throw Error(spending.message());
            co_return buildPeriodLedgerSummary(spending.value(), incomes, range);
        }(spending, incomeRead.valueOr(QList<Income>{}), range);
    },
    QStringLiteral("periodLedgerSummaryProvider"), /*autoDispose=*/true};

}  // namespace quillet
