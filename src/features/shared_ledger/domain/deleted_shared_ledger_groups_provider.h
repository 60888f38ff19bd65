#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_group.h"
#include "platform/state/provider.h"

#include <QList>

namespace quillet {

// The deleted groups the backend still keeps for the user, in its order; a
// load failure is a Failure in the value. Released when nothing watches it,
// so every visit of the archive loads afresh.
extern const FutureProvider<Result<QList<DeletedSharedLedgerGroup>>> deletedSharedLedgerGroupsProvider;

}  // namespace quillet
