/*
 * Computes the active custom budget statuses and tidies the dashboard's pins in the same run. A
 * change of the watched expense data version or service runs it again, whereas the pins are only
 * read.
 */
#include "features/budget/presentation/custom_budget_providers.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/dashboard/presentation/dashboard_pinned_custom_budget_ids_notifier.h"
#include "platform/state/provider_container.h"

#include <QSet>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QCoro::Task<QList<CustomBudgetStatusEntity>> activeStatuses(ProviderContainer& container,
                                                            std::shared_ptr<CustomBudgetService> service) {
    const Result<QList<CustomBudgetStatusEntity>> statuses = service->getActiveStatuses();
    // Thrown inside a coroutine, the error is kept in the task and reaches whoever awaits it.
    if (statuses.isFailure()) throw Error(statuses.message());
    // The ids come from this list and not from the statuses, so a listed budget without an active
    // status keeps its pin. If this read fails, only the clean-up is skipped.
    const Result<QList<CustomBudgetEntity>> budgets = service->getAllBudgets();
    if (budgets.isSuccess() && !budgets.value().isEmpty()) {
        QSet<QString> liveIds;
        for (const CustomBudgetEntity& budget : budgets.value()) liveIds.insert(budget.id);
        container.read(dashboardPinnedCustomBudgetIdsProvider)->removeStaleIds(liveIds);
    }
    co_return statuses.value();
}

}  // namespace

const FutureProvider<QList<CustomBudgetStatusEntity>> activeCustomBudgetStatusesProvider{
    [](Ref& ref) -> QCoro::Task<QList<CustomBudgetStatusEntity>> {
        ref.watch(expenseDataVersionProvider);
        return activeStatuses(ref.container(), ref.watch(customBudgetServiceProvider));
    },
    QStringLiteral("activeCustomBudgetStatusesProvider"), /*autoDispose=*/true};

}  // namespace quillet
