/*
 * Plays a second signed-in client that writes sync rows directly. Personal rows are stamped in one
 * place and then go out either as an upsert through the client or straight into the development
 * backend, so both routes start from the same row shape. Shared rows are stamped separately, since
 * they are keyed by group rather than by user. Deletions are updates that set a deletion time, and
 * group membership goes through remote procedures. The account is read from the client's auth
 * state when needed, so sign-in has to come first.
 */
#include "support/phone_simulator.h"

#include "core/time/instant.h"
#include "dev_backend.h"
#include "platform/backend/auth_client.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <QUuid>

namespace quillet::test {

namespace {

// Rows of these two tables get no generated `cloud_id`; one that the caller supplies still goes
// out unchanged.
bool isSingleRecordTable(const QString& cloudTable) {
    return cloudTable == QLatin1String("sync_budgets") || cloudTable == QLatin1String("sync_user_stats");
}

// Zero and negative times both mean now on the product clock, so a write cannot be dated at the
// epoch itself.
qint64 orNow(qint64 millis) { return millis > 0 ? millis : Clock::current().nowMillisecondsSinceEpoch(); }

// What the phone writes to soft-delete a row.
Json phoneDeletion(qint64 deletedAtMs) {
    // One text serves both fields, so the deletion time and the change time agree even if the
    // clock moves on.
    const std::string at = PhoneSimulator::utcText(orNow(deletedAtMs)).toStdString();
    Json values = Json::object();
    values["deleted_at"] = at;
    values["updated_at"] = at;
    values["source_device"] = "mobile";
    return values;
}

}  // namespace

// Empty when nobody is signed in; the writes and filters here then carry an empty user id instead
// of stopping.
QString PhoneSimulator::userId() const {
    const auto user = _client->auth().currentUser();
    return user ? user->id : QString();
}

QString PhoneSimulator::utcText(qint64 millis) { return Instant::fromMillisecondsSinceEpoch(millis, /*utc=*/true).toIso8601(); }

// Overwrites the caller's `user_id`, `source_device` and `updated_at`, but keeps a `created_at`,
// `deleted_at` or non-null `cloud_id` that is already there.
Json PhoneSimulator::prepared(const QString& cloudTable, Json row, qint64 updatedAtMs) const {
    const QString changedAt = utcText(orNow(updatedAtMs));
    row["user_id"] = toStd(userId());
    row["source_device"] = "mobile";
    if (!isSingleRecordTable(cloudTable) && (!row.contains("cloud_id") || row["cloud_id"].is_null())) {
        row["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    // When replacing an existing row, pass its `created_at` along; otherwise the row sent carries
    // the change time as its creation time.
    if (!row.contains("created_at")) row["created_at"] = toStd(changedAt);
    row["updated_at"] = toStd(changedAt);
    if (!row.contains("deleted_at")) row["deleted_at"] = nullptr;
    return row;
}

QCoro::Task<Json> PhoneSimulator::writeRow(QString cloudTable, Json row, qint64 updatedAtMs) {
    Json sent = prepared(cloudTable, std::move(row), updatedAtMs);
    // Sends a copy because the row is also the result. That result is what was sent, so it lacks
    // values the backend assigns, such as a new `sync_version`.
    co_await _client->from(cloudTable).upsert(Json(sent)).execute();
    co_return sent;
}

Json PhoneSimulator::writeRowNow(devbackend::DevBackend& backend, const QString& cloudTable, Json row, qint64 updatedAtMs) {
    return backend.writeRow(cloudTable, prepared(cloudTable, std::move(row), updatedAtMs));
}

QCoro::Task<void> PhoneSimulator::softDelete(QString cloudTable, QString cloudId, qint64 deletedAtMs) {
    // The update's outcome is not passed on, so a `cloudId` that matches no row goes unnoticed
    // here.
    co_await _client->from(cloudTable)
        .update(phoneDeletion(deletedAtMs))
        .eq(QStringLiteral("user_id"), toStd(userId()))
        .eq(QStringLiteral("cloud_id"), toStd(cloudId))
        .execute();
}

QCoro::Task<std::vector<Json>> PhoneSimulator::liveRows(QString cloudTable) {
    std::vector<Json> rows = co_await _client->from(cloudTable)
                                 .select()
                                 .eq(QStringLiteral("user_id"), toStd(userId()))
                                 .is(QStringLiteral("deleted_at"), IsValue::null)
                                 .order(QStringLiteral("sync_version"))
                                 .limit(100000)
                                 .rows();
    co_return rows;
}

QCoro::Task<QString> PhoneSimulator::createSharedGroup(QString name) {
    // Arguments built by statements: string literals in a brace list of a coroutine trip GCC.
    Json args = Json::object();
    args["p_name"] = toStd(name);
    args["p_budget_type"] = std::string("monthly");
    const Json created = co_await _client->rpcSingle(QStringLiteral("create_shared_ledger_group_v2"), std::move(args));
    co_return jsonString(created.value("group_id", Json()));
}

QCoro::Task<QString> PhoneSimulator::createSharedInvite(QString groupId) {
    Json args = Json::object();
    args["p_group_id"] = toStd(groupId);
    // 168 hours is seven days.
    args["p_expires_in_hours"] = 168;
    const Json invite = co_await _client->rpcSingle(QStringLiteral("create_shared_ledger_invite_v1"), std::move(args));
    co_return jsonString(invite.value("invite_code", Json()));
}

QCoro::Task<void> PhoneSimulator::acceptSharedInvite(QString inviteCode) {
    Json args = Json::object();
    args["p_invite_code"] = toStd(inviteCode);
    co_await _client->rpc(QStringLiteral("accept_shared_ledger_invite_v1"), std::move(args));
}

QCoro::Task<void> PhoneSimulator::removeSharedMember(QString groupId, QString memberUserId) {
    Json args = Json::object();
    args["p_group_id"] = toStd(groupId);
    args["p_member_user_id"] = toStd(memberUserId);
    co_await _client->rpc(QStringLiteral("remove_shared_ledger_member_v1"), std::move(args));
}

QCoro::Task<Json> PhoneSimulator::writeSharedRow(QString sharedTable, QString groupId, Json row, qint64 updatedAtMs) {
    const QString changedAt = utcText(orNow(updatedAtMs));
    row["group_id"] = toStd(groupId);
    row["source_device"] = "mobile";
    if (!row.contains("cloud_id") || row["cloud_id"].is_null()) row["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // For these three tables the signed-in member becomes the creator unless the row already names
    // one; rows of other tables go out without an added creator.
    const bool createdRows = sharedTable == QLatin1String("sync_shared_expenses") || sharedTable == QLatin1String("sync_shared_incomes") ||
                             sharedTable == QLatin1String("sync_shared_expense_attachments");
    if (createdRows && !row.contains("created_by_user_id")) row["created_by_user_id"] = toStd(userId());
    // Unlike the creator, the last editor is overwritten even when the caller supplied one.
    if (sharedTable == QLatin1String("sync_shared_expenses")) row["updated_by_user_id"] = toStd(userId());
    if (!row.contains("created_at")) row["created_at"] = toStd(changedAt);
    row["updated_at"] = toStd(changedAt);
    if (!row.contains("deleted_at")) row["deleted_at"] = nullptr;
    UpsertOptions options;
    // The pair identifies a shared row, so writing the same `cloud_id` again in the same group
    // updates that row.
    options.onConflict = QStringList{QStringLiteral("group_id"), QStringLiteral("cloud_id")};
    co_await _client->from(sharedTable).upsert(Json(row), options).execute();
    co_return row;
}

QCoro::Task<void> PhoneSimulator::softDeleteShared(QString sharedTable, QString groupId, QString cloudId, qint64 deletedAtMs) {
    // Filters by group and not by creator, so the request can also name a row that another member
    // wrote.
    co_await _client->from(sharedTable)
        .update(phoneDeletion(deletedAtMs))
        .eq(QStringLiteral("group_id"), toStd(groupId))
        .eq(QStringLiteral("cloud_id"), toStd(cloudId))
        .execute();
}

}  // namespace quillet::test
