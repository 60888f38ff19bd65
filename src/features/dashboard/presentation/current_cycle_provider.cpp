/*
 * Two auto-disposing providers that read the budget cycle and its expense total from the
 * repositories. Both watch the expense data version, so a change of it runs them again, and both
 * turn a failed read into an empty optional instead of a provider error.
 */
#include "features/dashboard/presentation/current_cycle_provider.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureProvider<std::optional<BudgetCycle>> currentCycleProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<BudgetCycle>> {
        // The value is not used; watching it is what ties this provider to expense changes.
        ref.watch(expenseDataVersionProvider);
        // The clock is read once per run, so the passing of time alone starts no new read.
        const Result<BudgetCycle> cycle = ref.watch(budgetRepositoryProvider)->getCycleAt(Clock::current().now());
        std::optional<BudgetCycle> found;
        if (cycle.isSuccess()) found = cycle.value();
        co_return found;
    },
    QStringLiteral("currentCycleProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<std::optional<qint64>, CycleSpan> cycleExpenseTotalProvider{
    [](Ref& ref, const CycleSpan& span) -> QCoro::Task<std::optional<qint64>> {
        ref.watch(expenseDataVersionProvider);
        // The end is stretched to the close of the last day, so an expense later that day than
        // span.second still counts.
        const Result<QList<Expense>> expenses = ref.watch(expenseRepositoryProvider)
                                                    ->getByDateRange(span.first, calendar::endOfDay(span.second.date()));
        std::optional<qint64> total;
        if (expenses.isSuccess()) total = CycleSpendingService::budgetIncludedSum(expenses.value());
        co_return total;
    },
    QStringLiteral("_cycleExpenseTotalProvider"), /*autoDispose=*/true};

}  // namespace quillet
