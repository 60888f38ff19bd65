/*
 * Loads the deleted shared ledger groups as an asynchronous provider and passes on the
 * repository's result, success or failure, unchanged.
 */
#include "features/shared_ledger/domain/deleted_shared_ledger_groups_provider.h"

#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureProvider<Result<QList<DeletedSharedLedgerGroup>>> deletedSharedLedgerGroupsProvider{
    [](Ref& ref) -> QCoro::Task<Result<QList<DeletedSharedLedgerGroup>>> {
        // The local shared_ptr lives in the coroutine frame, so the repository stays alive until
        // the load finishes.
        const std::shared_ptr<SharedLedgerRepository> repository = ref.watch(sharedLedgerRepositoryProvider);
        co_return co_await repository->getDeletedGroups();
    },
    QStringLiteral("deletedSharedLedgerGroupsProvider"), true};

}  // namespace quillet
