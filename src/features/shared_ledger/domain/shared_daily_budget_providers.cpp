/*
 * Serves a shared group's daily budget to its watchers in two stages. The first provider asks both
 * repositories for the budget row and the current cycle's expenses with a final true and yields
 * only a completion signal. The second awaits that signal, asks again with false and hands the
 * answers to SharedDailyBudgetService. A refresh tick restarts the first stage and so the second,
 * while a new expense data version restarts only the second.
 */
#include "features/shared_ledger/domain/shared_daily_budget_providers.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "core/time/now_instant.h"
#include "features/shared_ledger/domain/shared_budget_repository.h"
#include "features/shared_ledger/domain/shared_daily_budget_service.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>


namespace quillet {

namespace {

// Takes its arguments by value, because the task suspends at each co_await and the caller's locals
// may be gone when it resumes. Either failure throws, so keepAlive is reached only by a complete
// pull.
QCoro::Task<bool> pullSharedDailyBudgetSnapshot(Ref ref, std::shared_ptr<SharedBudgetRepository> budgets,
                                                          std::shared_ptr<SharedExpenseRepository> expenses,
                                                          QString groupId) {
    const QDateTime now = nowInstant().toDateTime();
    const Result<SharedBudget> budget = co_await budgets->getBudget(groupId, true);
    if (budget.isFailure()) throw Error(QStringLiteral("shared budget snapshot failed: ") + groupId);
    // With a total of 0 the expenses are not requested, and the run still succeeds.
    if (budget.value().monthlyBudget > 0) {
        const BudgetCycle cycle = SharedDailyBudgetService::cycleFor(budget.value(), now);
        const Result<QList<SharedExpense>> pulled =
            co_await expenses->getBudgetExpenses(groupId, cycle.start.toLocalTime().date(), cycle.end.toLocalTime().date(), true);
        if (pulled.isFailure()) throw Error(QStringLiteral("shared expenses snapshot failed: ") + groupId);
    }
    ref.keepAlive();  // a good snapshot outlives its watchers; only a tick runs it again
    co_return true;
}

// The container and the snapshot are held by reference across the waits, so both must outlive the
// task.
QCoro::Task<std::optional<SharedDailyBudgetState>> computeSharedDailyBudget(
    ProviderContainer& container, const FutureProvider<bool>& snapshot,
    std::shared_ptr<SharedBudgetRepository> budgets, std::shared_ptr<SharedExpenseRepository> expenses, QString groupId) {
    co_await container.future(snapshot);  // a failed pull fails this value too
    // Read after the wait, so a pull that runs past midnight is computed for the new day.
    const QDateTime now = nowInstant().toDateTime();
    const Result<SharedBudget> budget = co_await budgets->getBudget(groupId, false);
    // An empty value means unreadable data; a readable group with a total below 1 gets the
    // NoBudget state instead.
    if (budget.isFailure()) co_return std::nullopt;
    if (budget.value().monthlyBudget < 1) co_return SharedDailyBudgetState{SharedDailyBudgetNoBudget{}};
    const BudgetCycle cycle = SharedDailyBudgetService::cycleFor(budget.value(), now);
    const Result<QList<SharedExpense>> loaded =
        co_await expenses->getBudgetExpenses(groupId, cycle.start.toLocalTime().date(), cycle.end.toLocalTime().date(), false);
    if (loaded.isFailure()) co_return std::nullopt;
    const std::optional<DailyBudgetEntity> computed = SharedDailyBudgetService::compute(budget.value(), loaded.value(), now);
    if (!computed) co_return SharedDailyBudgetState{SharedDailyBudgetNoBudget{}};
    co_return SharedDailyBudgetState{SharedDailyBudgetReady{*computed}};
}

}  // namespace

const FutureFamilyProvider<bool, QString> sharedDailyBudgetRemoteSnapshotProvider{
    [](Ref& ref, const QString& groupId) {
        ref.watch(sharedDashboardRefreshTickProvider);
        return pullSharedDailyBudgetSnapshot(ref, ref.watch(sharedBudgetRepositoryProvider),
                                             ref.watch(sharedExpenseRepositoryProvider), groupId);
    },
    QStringLiteral("sharedDailyBudgetRemoteSnapshotProvider"), true};

const FutureFamilyProvider<std::optional<SharedDailyBudgetState>, QString> sharedDailyBudgetProvider{
    [](Ref& ref, const QString& groupId) {
        const FutureProvider<bool>& snapshot = sharedDailyBudgetRemoteSnapshotProvider(groupId);
        // Watched here because the coroutine receives no Ref and could not subscribe by itself.
        ref.watch(snapshot);
        ref.watch(expenseDataVersionProvider);
        return computeSharedDailyBudget(ref.container(), snapshot, ref.watch(sharedBudgetRepositoryProvider),
                                        ref.watch(sharedExpenseRepositoryProvider), groupId);
    },
    QStringLiteral("sharedDailyBudgetProvider"), true};

}  // namespace quillet
