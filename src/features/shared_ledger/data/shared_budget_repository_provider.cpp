/*
 * Makes a group's shared budget available to the app through providers. One provider builds the
 * repository over the expense database and the backend client; two families keyed by group id
 * watch it and run the same load, one with the remote refresh flag off and the other with it on.
 * That load turns a failed Result into a thrown Error.
 */
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"

#include "base/error.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_backend_client.h"
#include "features/shared_ledger/data/shared_budget_repository_impl.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The arguments are taken by value so that the coroutine frame owns them across the co_await; the
// group id reference the family hands in need not live that long.
QCoro::Task<SharedBudget> loadSharedBudgetOrThrow(std::shared_ptr<SharedBudgetRepository> repository, QString groupId,
                                                  bool refreshRemote) {
    Result<SharedBudget> budget = co_await repository->getBudget(groupId, refreshRemote);
    if (budget.isFailure()) throw Error(budget.message());
    co_return budget.value();
}

}  // namespace

const Provider<SharedBudgetRepository> sharedBudgetRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<SharedBudgetRepository> {
        return std::make_shared<SharedBudgetRepositoryImpl>(ExpenseDatabase::instance(), sharedBackendClientOrNone(ref));
    },
    QStringLiteral("sharedBudgetRepositoryProvider")};

const FutureFamilyProvider<SharedBudget, QString> sharedBudgetProvider{
    [](Ref& ref, const QString& groupId) {
        return loadSharedBudgetOrThrow(ref.watch(sharedBudgetRepositoryProvider), groupId, false);
    },
    QStringLiteral("sharedBudgetProvider"), true};

const FutureFamilyProvider<SharedBudget, QString> sharedBudgetRemoteProvider{
    [](Ref& ref, const QString& groupId) {
        return loadSharedBudgetOrThrow(ref.watch(sharedBudgetRepositoryProvider), groupId, true);
    },
    QStringLiteral("sharedBudgetRemoteProvider"), true};

}  // namespace quillet
