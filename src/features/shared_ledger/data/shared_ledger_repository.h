#pragma once

#include "base/json.h"
#include "base/result.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_group.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"
#include "features/shared_ledger/domain/shared_ledger_invite.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class SharedLedgerLocalDataSource;

// The one entry for the shared groups themselves: listing, creating,
// inviting and joining, members and roles, ownership, renaming, leaving, the
// owner's soft delete, restoring and purging. Every change is made on the
// backend first and only then mirrored locally; every operation answers a
// Result and never throws. Input is trimmed and checked before any request.
class SharedLedgerRepository {
public:
    static constexpr int kMaxNameLength = 60;
    static constexpr int kInviteHours = 168;

    SharedLedgerRepository(std::shared_ptr<BackendClient> client, std::shared_ptr<SharedLedgerLocalDataSource> local);

    // The user's active groups from the backend (never from the mirror),
    // written into the mirror and read back from it. The user must be the
    // client's signed-in user, so one account's groups are never recorded
    // as another's.
    QCoro::Task<Result<QList<SharedLedgerGroup>>> getActiveGroups(QString userId);
    QCoro::Task<Result<SharedLedgerGroup>> createGroup(QString name);
    QCoro::Task<Result<SharedLedgerInvite>> createInvite(QString groupId);
    QCoro::Task<Result<SharedLedgerGroup>> acceptInvite(QString inviteCode);
    QCoro::Task<Result<QList<SharedLedgerMember>>> getMembers(QString groupId);
    QCoro::Task<Result<void>> leaveGroup(QString groupId);
    QCoro::Task<Result<void>> deleteGroup(QString groupId);
    QCoro::Task<Result<void>> restoreDeletedGroup(QString groupId);
    QCoro::Task<Result<void>> permanentlyDeleteGroup(QString groupId);
    QCoro::Task<Result<QList<DeletedSharedLedgerGroup>>> getDeletedGroups();
    QCoro::Task<Result<void>> renameGroup(QString groupId, QString name);
    QCoro::Task<Result<void>> claimOwnership(QString groupId);
    QCoro::Task<Result<void>> transferOwnership(QString groupId, QString newOwnerUserId);
    QCoro::Task<Result<void>> updateMemberRole(QString groupId, QString memberUserId, QString role);
    QCoro::Task<Result<void>> removeMember(QString groupId, QString memberUserId);

    // A procedure's answer as rows: a list of objects (another element
    // throws), one object as one row, anything else no row.
    static std::vector<Json> rpcRows(const Json& answer);
    // The first row; throws "Empty shared ledger group response" for none.
    static Json firstRpcRow(const Json& answer);

private:
    std::optional<QString> currentUserId() const;
    using MirrorStep = std::function<QCoro::Task<void>(const Json& answer)>;

    QCoro::Task<Json> callRpc(QString name, Json args);
    // Calls the procedure, then applies its answer to the mirror; any error
    // becomes a Failure with the prefix.
    QCoro::Task<Result<void>> changeGroup(QString procedure, Json args, QString failurePrefix, MirrorStep mirror);
    QCoro::Task<void> restoreInMirror(QString groupId);
    // The backend's group list written into the mirror for the user.
    QCoro::Task<void> refreshActiveGroups(QString userId);

    std::shared_ptr<BackendClient> _client;
    std::shared_ptr<SharedLedgerLocalDataSource> _local;
};

}  // namespace quillet
