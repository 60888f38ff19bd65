/*
 * Runs group operations against the backend and carries accepted changes into the local mirror.
 * Arguments are trimmed and checked before a call, so bad input costs no request; after that,
 * exceptions from the call, the parsing or the mirror become a Failure with the operation's
 * prefix. Most changes of an existing group go through changeGroup, which takes the mirror write
 * as a step to run after the backend has answered. Creating and joining do the same inline because
 * they return the group, while invites, members and deleted groups are answered without touching
 * the mirror.
 */
#include "features/shared_ledger/data/shared_ledger_repository.h"

#include "base/error.h"
#include "core/time/now_instant.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source_provider.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kGroupIdRequired = QStringLiteral("Shared group id is required");
const QString kMemberIdRequired = QStringLiteral("Shared ledger member id is required");
const QString kAccountRequired = QStringLiteral("Account connection is required");
const QString kLoadGroupsPrefix = QStringLiteral("Failed to load shared ledger groups: ");

// Reads a field the operation can't go on without. A missing key, a null or a number throws, which
// the calling operation turns into its Failure; an empty text passes.
QString requiredRowText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        throw Error(QStringLiteral("Shared ledger response has no text ") + QString::fromLatin1(key));
    return jsonString(*it);
}

// Expects text already trimmed, since spaces would count towards the length. The limit itself is
// allowed, and QString::size counts UTF-16 units, so an emoji outside the basic plane takes two.
bool validGroupName(const QString& trimmed) { return !trimmed.isEmpty() && trimmed.size() <= SharedLedgerRepository::kMaxNameLength; }

// A group just created or joined: active, created and updated now.
SharedLedgerGroup freshGroup(QString id, QString name, QString ownerUserId) {
    SharedLedgerGroup group{std::move(id), std::move(name), std::move(ownerUserId)};
    // One reading of the clock serves both fields, so a fresh group's creation and update times
    // are equal.
    const Instant now = nowInstant();
    group.createdAt = now;
    group.updatedAt = now;
    return group;
}

}  // namespace

SharedLedgerRepository::SharedLedgerRepository(std::shared_ptr<BackendClient> client,
                                               std::shared_ptr<SharedLedgerLocalDataSource> local)
    : _client(std::move(client)), _local(std::move(local)) {}

// Brings the answer shapes to one form: an array gives its elements, a lone object gives one row,
// and null or a scalar gives none. So [a, b] yields two rows and {..} one. An array element that
// is not an object throws, so a damaged list is refused whole instead of being shortened.
std::vector<Json> SharedLedgerRepository::rpcRows(const Json& answer) {
    std::vector<Json> rows;
    if (answer.is_array()) {
        for (const Json& element : answer) {
            if (!element.is_object()) throw Error(QStringLiteral("Shared ledger response row is not an object"));
            rows.push_back(element);
        }
    } else if (answer.is_object()) {
        rows.push_back(answer);
    }
    return rows;
}

// For procedures that answer about a single group. Rows after the first are ignored, and an answer
// without rows throws, so callers can read fields without checking for emptiness.
Json SharedLedgerRepository::firstRpcRow(const Json& answer) {
    std::vector<Json> rows = rpcRows(answer);
    if (rows.empty()) throw Error(QStringLiteral("Empty shared ledger group response"));
    return rows.front();
}

// Gives the signed-in id, or nothing when there is no client, no user or an empty id. Callers need
// to test only the optional and never file rows under an empty user.
std::optional<QString> SharedLedgerRepository::currentUserId() const {
    const std::optional<AuthUser> user = _client ? _client->auth().currentUser() : std::nullopt;
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

// Lets a failed call throw through to the caller, so it has to be awaited inside a try block where
// a Failure is wanted.
QCoro::Task<Json> SharedLedgerRepository::callRpc(QString name, Json args) {
    Json answer = co_await _client->rpc(std::move(name), std::move(args));
    co_return answer;
}

// Replaces the user's mirrored groups with the backend's active ones. The query names no user, so
// the caller must pass the signed-in id, as getActiveGroups checks and restoreInMirror does by
// reading it. The mirror is written only once all rows are fetched and parsed: an error on the way
// leaves it as it was, while an empty answer is a valid result and ends all the user's active
// memberships.
QCoro::Task<void> SharedLedgerRepository::refreshActiveGroups(QString userId) {
    TableQuery query = _client->from(QStringLiteral("shared_groups"));
    OrderOptions newestFirst;
    newestFirst.ascending = false;
    query.select(QStringLiteral("id,name,owner_user_id,status,created_at,updated_at,deleted_at"))
        .eq(QStringLiteral("status"), "active")
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .order(QStringLiteral("updated_at"), newestFirst);
    const std::vector<Json> rows = co_await query.rows();
    QList<SharedLedgerGroup> groups;
    for (const Json& row : rows) {
        SharedLedgerGroup group = SharedLedgerGroup::fromMap(row);
        // Neither field is among the selected columns, and an active group has no deleter and no
        // purge time, so both are cleared whatever fromMap set.
        group.deletedByUserId.reset();
        group.purgeAfterAt.reset();
        groups.append(std::move(group));
    }
    co_await _local->replaceActiveGroupsForUser(std::move(groups), std::move(userId));
}

// Refreshes first and then answers from the mirror, so the list has the mirror's order and its
// membership filter. A failed refresh ends in a Failure; the groups mirrored earlier are not
// served in its place.
QCoro::Task<Result<QList<SharedLedgerGroup>>> SharedLedgerRepository::getActiveGroups(QString userId) {
    // The mirror records memberships under this id: during an account switch
    // a stale id would file the signed-in account's groups under another.
    const std::optional<QString> signedIn = currentUserId();
    // A blank id and a missing sign-in share one message. The comparison that follows is exact, so
    // an id with spaces around it fails there and isn't trimmed into a match.
    if (userId.trimmed().isEmpty() || !signedIn) co_return Failure(kLoadGroupsPrefix + kAccountRequired);
    if (*signedIn != userId)
        co_return Failure(kLoadGroupsPrefix + QStringLiteral("the user is not the signed-in account"));
    try {
        co_await refreshActiveGroups(userId);
        QList<SharedLedgerGroup> groups = co_await _local->getActiveGroups(userId);
        co_return Success<QList<SharedLedgerGroup>>{std::move(groups)};
    } catch (...) {
        // C++ allows no co_await inside a handler, so the current exception is turned into a
        // Failure directly; work that has to wait belongs after the try block.
        co_return failureFromCurrent(kLoadGroupsPrefix);
    }
}

// Creates the group on the backend under the trimmed name and mirrors it with the signed-in user
// as owner. The user id is read before the call, so an account switch while the call is waiting
// can't give the new group to another user.
QCoro::Task<Result<SharedLedgerGroup>> SharedLedgerRepository::createGroup(QString name) {
    const QString trimmed = name.trimmed();
    if (!validGroupName(trimmed)) co_return Failure(QStringLiteral("Invalid shared ledger name"));
    const std::optional<QString> userId = currentUserId();
    if (!userId) co_return Failure(kAccountRequired);
    try {
        Json args = Json::object();
        args["p_name"] = toStd(trimmed);
        // New groups start with a monthly budget, and the period dates are sent as explicit nulls.
        args["p_budget_type"] = std::string("monthly");
        args["p_period_start_date"] = nullptr;
        args["p_period_end_date"] = nullptr;
        const Json answer = co_await callRpc(QStringLiteral("create_shared_ledger_group_v2"), std::move(args));
        const Json row = firstRpcRow(answer);
        const QString groupId = requiredRowText(row, "group_id");
        // The returned name is optional: missing or null falls back to the trimmed name that was
        // sent, a text replaces it, and another type throws. With " Home " as input and no name in
        // the row, the group is called "Home".
        const Json returnedName = row.value("group_name", Json());
        if (!returnedName.is_null() && !returnedName.is_string())
            throw Error(QStringLiteral("Shared ledger response has no text group_name"));
        SharedLedgerGroup group = freshGroup(groupId, returnedName.is_string() ? jsonString(returnedName) : trimmed, *userId);
        // Passed as a copy because the same group is moved into the result below.
        co_await _local->upsertCreatedGroup(group, *userId);
        co_return Success<SharedLedgerGroup>{std::move(group)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to create shared ledger group: "));
    }
}

// The invite goes straight from the answer to the caller. Its lifetime is requested in hours
// through kInviteHours, and the trimmed group id is the only input.
QCoro::Task<Result<SharedLedgerInvite>> SharedLedgerRepository::createInvite(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    try {
        Json args = Json::object();
        args["p_group_id"] = toStd(group);
        args["p_expires_in_hours"] = kInviteHours;
        const Json answer = co_await callRpc(QStringLiteral("create_shared_ledger_invite_v1"), std::move(args));
        SharedLedgerInvite invite = SharedLedgerInvite::fromMap(firstRpcRow(answer));
        co_return Success<SharedLedgerInvite>{std::move(invite)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to create shared ledger invite: "));
    }
}

// Joins the group behind a code. The caller knows only the code, so unlike createGroup the id,
// name and owner must all come from the answer, and a row lacking one of them throws before the
// mirror is written.
QCoro::Task<Result<SharedLedgerGroup>> SharedLedgerRepository::acceptInvite(QString inviteCode) {
    const QString code = inviteCode.trimmed();
    if (code.isEmpty()) co_return Failure(QStringLiteral("Invalid shared ledger invite code"));
    const std::optional<QString> userId = currentUserId();
    if (!userId) co_return Failure(kAccountRequired);
    try {
        Json args = Json::object();
        args["p_invite_code"] = toStd(code);
        const Json answer = co_await callRpc(QStringLiteral("accept_shared_ledger_invite_v1"), std::move(args));
        const Json row = firstRpcRow(answer);
        SharedLedgerGroup group =
            freshGroup(requiredRowText(row, "group_id"), requiredRowText(row, "group_name"), requiredRowText(row, "owner_user_id"));
        QList<SharedLedgerGroup> joined;
        joined.append(group);
        // An upsert and not replaceActiveGroupsForUser: with this one-entry list, a replace would
        // end the user's memberships in all other groups.
        co_await _local->upsertGroupsForUser(std::move(joined), *userId);
        co_return Success<SharedLedgerGroup>{std::move(group)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to accept shared ledger invite: "));
    }
}

// Asks the backend each time, without reading or writing the mirror. An answer without rows gives
// an empty list and not a Failure, while one row that isn't an object fails the whole list.
QCoro::Task<Result<QList<SharedLedgerMember>>> SharedLedgerRepository::getMembers(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    try {
        Json args = Json::object();
        args["p_group_id"] = toStd(group);
        const Json answer = co_await callRpc(QStringLiteral("list_shared_ledger_members_v1"), std::move(args));
        QList<SharedLedgerMember> members;
        for (const Json& row : rpcRows(answer)) members.append(SharedLedgerMember::fromMap(row));
        co_return Success<QList<SharedLedgerMember>>{std::move(members)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared ledger members: "));
    }
}

// The shared path of the group changes: call the procedure, then run the mirror step with its
// answer. The order matters, because a refused call throws before the step and the mirror stays as
// it was. A step that throws also gives a Failure, although the backend has accepted the change by
// then. The step is held by value in the coroutine, so what it captured lives until its task is
// done.
QCoro::Task<Result<void>> SharedLedgerRepository::changeGroup(QString procedure, Json args, QString failurePrefix,
                                                               MirrorStep mirror) {
    try {
        const Json answer = co_await callRpc(std::move(procedure), std::move(args));
        co_await mirror(answer);
        co_return ok();
    } catch (...) {
        co_return failureFromCurrent(failurePrefix);
    }
}

// Ends the signed-in user's own membership. The id is captured before the call, so the mirror
// marks the user who asked to leave even if the account changes meanwhile.
QCoro::Task<Result<void>> SharedLedgerRepository::leaveGroup(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    const std::optional<QString> userId = currentUserId();
    if (!userId) co_return Failure(kAccountRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    const QString procedure = QStringLiteral("leave_shared_ledger_group_v1");
    const QString prefix = QStringLiteral("Failed to leave shared ledger group: ");
    MirrorStep mirror = [this, group, user = *userId](const Json&) { return _local->markGroupLeft(group, user); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

QCoro::Task<Result<void>> SharedLedgerRepository::deleteGroup(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    const QString procedure = QStringLiteral("delete_shared_ledger_group_v1");
    const QString prefix = QStringLiteral("Failed to delete shared ledger group: ");
    // The deleting user is read when the step runs, after the backend has answered. Deleting needs
    // no local sign-in check, since the mirror accepts an absent user here.
    MirrorStep mirror = [this, group](const Json&) { return _local->markGroupDeleted(currentUserId(), group); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

// Marks the group restored and then reloads the signed-in user's whole list, which brings back the
// group's row and membership as the backend has them. Without a signed-in user only the mark is
// made. An error in the reload reaches changeGroup, so the restore is then reported as failed with
// the mark already written.
QCoro::Task<void> SharedLedgerRepository::restoreInMirror(QString groupId) {
    co_await _local->markGroupRestored(groupId);
    const std::optional<QString> userId = currentUserId();
    if (userId) co_await refreshActiveGroups(*userId);
}

// The mirror step is a coroutine of its own because it waits for two things in turn; the lambda
// only starts it and hands its task to changeGroup.
QCoro::Task<Result<void>> SharedLedgerRepository::restoreDeletedGroup(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    const QString procedure = QStringLiteral("restore_shared_ledger_group_v1");
    const QString prefix = QStringLiteral("Failed to restore shared ledger group: ");
    MirrorStep mirror = [this, group](const Json&) { return restoreInMirror(group); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

// Unlike deleteGroup, which marks the group and hides its data, this removes the group's mirror
// rows once the backend has agreed.
QCoro::Task<Result<void>> SharedLedgerRepository::permanentlyDeleteGroup(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    const QString procedure = QStringLiteral("permanently_delete_shared_ledger_group_v1");
    const QString prefix = QStringLiteral("Failed to permanently delete shared ledger group: ");
    MirrorStep mirror = [this, group](const Json&) { return _local->purgeGroup(group); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

// Deleted groups are read from the backend alone and leave the mirror untouched. No rows means an
// empty list; the procedure is called with an empty argument object.
QCoro::Task<Result<QList<DeletedSharedLedgerGroup>>> SharedLedgerRepository::getDeletedGroups() {
    try {
        const Json answer = co_await callRpc(QStringLiteral("list_deleted_shared_ledger_groups_v1"), Json::object());
        QList<DeletedSharedLedgerGroup> groups;
        for (const Json& row : rpcRows(answer)) groups.append(DeletedSharedLedgerGroup::fromMap(row));
        co_return Success<QList<DeletedSharedLedgerGroup>>{std::move(groups)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load deleted shared ledger groups: "));
    }
}

QCoro::Task<Result<void>> SharedLedgerRepository::renameGroup(QString groupId, QString name) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    const QString trimmed = name.trimmed();
    // Same limits as in createGroup, but the Failure carries the short text "invalid_group_name"
    // and not a sentence, so a caller comparing messages must treat the two apart.
    if (!validGroupName(trimmed)) co_return Failure(QStringLiteral("invalid_group_name"));
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    args["p_name"] = toStd(trimmed);
    const QString procedure = QStringLiteral("rename_shared_ledger_group_v1");
    const QString prefix = QStringLiteral("Failed to rename shared ledger group: ");
    // Writes the very text that was sent, trimmed, without looking at the answer.
    MirrorStep mirror = [this, group, trimmed](const Json&) { return _local->updateGroupName(group, trimmed); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

// Makes the signed-in user the owner. The answer decides who is stepped down in the mirror, which
// is why this step reads it while most others ignore it.
QCoro::Task<Result<void>> SharedLedgerRepository::claimOwnership(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    const std::optional<QString> userId = currentUserId();
    if (!userId) co_return Failure(kAccountRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    const QString procedure = QStringLiteral("claim_shared_ledger_ownership_v1");
    const QString prefix = QStringLiteral("Failed to claim shared ledger ownership: ");
    MirrorStep mirror = [this, group, user = *userId](const Json& answer) {
        // An answer without rows throws here, while a row without the field, or with null, counts
        // as no previous owner. The lambda runs inside changeGroup's try block, so these throws
        // become the operation's Failure.
        const Json previous = firstRpcRow(answer).value("previous_owner_user_id", Json());
        if (!previous.is_null() && !previous.is_string())
            throw Error(QStringLiteral("Shared ledger response has no text previous_owner_user_id"));
        // No previous owner named: the empty text leaves the other memberships.
        return _local->markOwnerTransferred(group, user, jsonString(previous));
    };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

QCoro::Task<Result<void>> SharedLedgerRepository::transferOwnership(QString groupId, QString newOwnerUserId) {
    const QString group = groupId.trimmed();
    const QString newOwner = newOwnerUserId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    if (newOwner.isEmpty()) co_return Failure(kMemberIdRequired);
    const std::optional<QString> userId = currentUserId();
    if (!userId) co_return Failure(kAccountRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    args["p_new_owner_user_id"] = toStd(newOwner);
    const QString procedure = QStringLiteral("transfer_shared_ledger_owner_v1");
    const QString prefix = QStringLiteral("Failed to transfer shared ledger ownership: ");
    MirrorStep mirror = [this, group, newOwner, user = *userId](const Json&) {
        // The signed-in user counts as the previous owner. The three ids have the same type, so
        // the order group, new owner, previous owner is not checked by the compiler; swapping the
        // last two would reverse the transfer in the mirror.
        return _local->markOwnerTransferred(group, newOwner, user);
    };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

QCoro::Task<Result<void>> SharedLedgerRepository::updateMemberRole(QString groupId, QString memberUserId, QString role) {
    const QString group = groupId.trimmed();
    const QString member = memberUserId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    if (member.isEmpty()) co_return Failure(kMemberIdRequired);
    // The role is compared exactly, without trimming or case folding, so "Admin" fails. "owner" is
    // refused too: ownership moves through transferOwnership or claimOwnership, which also deal
    // with the previous owner.
    if (role != QLatin1String("admin") && role != QLatin1String("member"))
        co_return Failure(QStringLiteral("Invalid shared ledger member role"));
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    args["p_member_user_id"] = toStd(member);
    args["p_role"] = toStd(role);
    const QString procedure = QStringLiteral("update_shared_ledger_member_role_v1");
    const QString prefix = QStringLiteral("Failed to update shared ledger member role: ");
    MirrorStep mirror = [this, group, member, role](const Json&) { return _local->markMemberRoleUpdated(group, member, role); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

// Both ids are required, and the group id is checked first. The mirror marks the named member,
// whereas leaveGroup uses the signed-in user.
QCoro::Task<Result<void>> SharedLedgerRepository::removeMember(QString groupId, QString memberUserId) {
    const QString group = groupId.trimmed();
    const QString member = memberUserId.trimmed();
    if (group.isEmpty()) co_return Failure(kGroupIdRequired);
    if (member.isEmpty()) co_return Failure(kMemberIdRequired);
    Json args = Json::object();
    args["p_group_id"] = toStd(group);
    args["p_member_user_id"] = toStd(member);
    const QString procedure = QStringLiteral("remove_shared_ledger_member_v1");
    const QString prefix = QStringLiteral("Failed to remove shared ledger member: ");
    MirrorStep mirror = [this, group, member](const Json&) { return _local->markMemberRemoved(group, member); };
    co_return co_await changeGroup(procedure, std::move(args), prefix, std::move(mirror));
}

// Joins the backend client and the local mirror from their own providers, so this repository
// writes through the same data source other readers of that provider get.
const Provider<SharedLedgerRepository> sharedLedgerRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<SharedLedgerRepository>(ref.watch(backendClientProvider),
                                                        ref.watch(sharedLedgerLocalDataSourceProvider));
    },
    QStringLiteral("sharedLedgerRepositoryProvider")};

}  // namespace quillet
