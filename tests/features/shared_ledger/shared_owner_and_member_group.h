#pragma once

#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet::test {

// A new group "Home" of `owner` that `member` joined by invite as a plain
// member; its id.
inline QString sharedGroupOfOwnerAndMember(const std::shared_ptr<BackendClient>& owner, const std::shared_ptr<BackendClient>& member,
                                           const std::shared_ptr<SharedLedgerLocalDataSource>& local) {
    SharedLedgerRepository ownerLedger(owner, local);
    const QString group = awaitTask(ownerLedger.createGroup(QStringLiteral("Home"))).value().id;
    const QString code = awaitTask(ownerLedger.createInvite(group)).value().inviteCode;
    EXPECT_TRUE(awaitTask(SharedLedgerRepository(member, local).acceptInvite(code)).isSuccess());
    return group;
}

}  // namespace quillet::test
