/*
 * Keeps the local tables of shared groups, the users' memberships in them and the cached content
 * of each group. Group lists arrive from the caller and are written as a group row plus a
 * membership row for the user; getActiveGroups reads back the groups where both rows are active.
 * When a user loses a group or the group is deleted, its cached content is hidden by a deletion
 * stamp, and only purgeGroup erases rows for good. Changes over several tables run in one
 * transaction and share one time stamp. The static helpers take the open database so that they
 * join the caller's transaction.
 */
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"

#include "core/database/database.h"
#include "core/database/row.h"
#include "data/expense_database.h"
#include "data/shared_ledger_schema.h"
#include "models/row_values.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Thirty days in microseconds, 2,592,000,000,000. The first factor is widened to qint64 because
// the product does not fit in 32 bits.
constexpr qint64 kArchiveRetentionMicros = qint64(30) * 24 * 3600 * 1000 * 1000;

// Local time without a zone, cut to milliseconds so the writer gives three
// fraction digits and stamps of one day sort in time order as text.
Instant operationInstant() {
    return Instant::fromMillisecondsSinceEpoch(Clock::current().nowMillisecondsSinceEpoch());
}

// A group that comes without a time gets the operation's stamp, so created_at and updated_at, by
// which getActiveGroups sorts, are filled.
QVariant groupTime(const std::optional<Instant>& time, const QString& fallback) {
    return time ? QVariant(time->toIso8601()) : QVariant(fallback);
}

// Knows two roles only. A stored admin role is taken into account by upsertGroupsForUser, which
// does not use this helper.
QString ownRole(const SharedLedgerGroup& group, const QString& userId) {
    return group.ownerUserId == userId ? QStringLiteral("owner") : QStringLiteral("member");
}

}  // namespace

SharedLedgerLocalDataSource::SharedLedgerLocalDataSource(ExpenseDatabase& database) : _database(database) {}

SharedLedgerGroup SharedLedgerLocalDataSource::groupOfRow(const Row& row) {
    using namespace RowValues;
    SharedLedgerGroup group{requiredText(row, QStringLiteral("id")), requiredText(row, QStringLiteral("name"))};
    group.ownerUserId = requiredText(row, QStringLiteral("owner_user_id"));
    // A row without a status reads as active, while id, name and owner are read as required.
    group.status = optionalText(row, QStringLiteral("status")).value_or(QStringLiteral("active"));
    group.createdAt = optionalTime(row, QStringLiteral("created_at"));
    group.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    group.deletedAt = optionalTime(row, QStringLiteral("deleted_at"));
    group.deletedByUserId = optionalText(row, QStringLiteral("deleted_by_user_id"));
    group.purgeAfterAt = optionalTime(row, QStringLiteral("purge_after_at"));
    return group;
}

// The row is replaced whole, so a group that arrives without deletion fields also clears an
// earlier deleted_at, deleted_by_user_id and purge_after_at. The stamp serves only for missing
// times.
void SharedLedgerLocalDataSource::writeGroupRow(Database& database, const SharedLedgerGroup& group,
                                                const QString& stamp) {
    database.insert(QStringLiteral("shared_groups"),
                    Row{{QStringLiteral("id"), group.id},
                        {QStringLiteral("name"), group.name},
                        {QStringLiteral("owner_user_id"), group.ownerUserId},
                        {QStringLiteral("status"), group.status},
                        {QStringLiteral("created_at"), groupTime(group.createdAt, stamp)},
                        {QStringLiteral("updated_at"), groupTime(group.updatedAt, stamp)},
                        {QStringLiteral("deleted_at"), RowValues::timeValue(group.deletedAt)},
                        {QStringLiteral("deleted_by_user_id"), nullable(group.deletedByUserId)},
                        {QStringLiteral("purge_after_at"), RowValues::timeValue(group.purgeAfterAt)}},
                    Database::ConflictAction::Replace);
}

// The row is replaced whole, so an earlier end (deleted_at) goes with it.
void SharedLedgerLocalDataSource::writeMembership(Database& database, const QString& groupId, const QString& userId,
                                                  const QString& role, const QString& stamp) {
    database.insert(QStringLiteral("shared_members"),
                    Row{{QStringLiteral("group_id"), groupId},
                        {QStringLiteral("user_id"), userId},
                        {QStringLiteral("role"), role},
                        {QStringLiteral("status"), QStringLiteral("active")},
                        {QStringLiteral("created_at"), stamp},
                        {QStringLiteral("updated_at"), stamp}},
                    Database::ConflictAction::Replace);
}

// Hides a group's cached rows instead of erasing them. Rows that already carry a deletion stamp
// keep their earlier one, and the cleared is_dirty flag means that local changes in the hidden
// rows no longer count as waiting. Callers run it inside their transaction, so that the membership
// or group change and the hiding take effect together.
void SharedLedgerLocalDataSource::hideGroupScopedCache(Database& database, const QString& groupId,
                                                       const QString& stamp) {
    // The table names come from the schema's fixed list.
    for (const QString& table : SharedLedgerSchema::groupScopedTables()) {
        database.execute(QStringLiteral("UPDATE ") + table +
                             QStringLiteral(" SET deleted_at = ?, updated_at = ?, is_dirty = 0, source_device = 'desktop' "
                                            "WHERE group_id = ? AND deleted_at IS NULL"),
                         {stamp, stamp, groupId});
    }
    // The group's sync records and queued deletions are erased outright, so nothing of them
    // carries over if the user gets the group again.
    database.execute(QStringLiteral("DELETE FROM shared_sync_meta WHERE group_id = ?"), {groupId});
    database.execute(QStringLiteral("DELETE FROM shared_pending_deletes WHERE group_id = ?"), {groupId});
}

// The role of a live membership; one that was left or removed counts as none, so its old role does
// not come back.
std::optional<QString> SharedLedgerLocalDataSource::existingMemberRole(Database& database, const QString& groupId,
                                                                       const QString& userId) {
    const QVariant role = database.queryValue(
        QStringLiteral("SELECT role FROM shared_members WHERE group_id = ? AND user_id = ? AND status = 'active' "
                       "AND deleted_at IS NULL LIMIT 1"),
        {groupId, userId});
    // An invalid value means that no row matched.
    if (!role.isValid()) return std::nullopt;
    return role.toString();
}

// Both sides of the join must be live: an active group with an ended membership is not listed, nor
// is a deleted group whose membership is still active. The most recently updated group comes
// first, and equal update times are ordered by creation time.
QCoro::Task<QList<SharedLedgerGroup>> SharedLedgerLocalDataSource::getActiveGroups(QString userId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    QList<SharedLedgerGroup> groups;
    for (const Row& row : db->query(QStringLiteral("SELECT g.* FROM shared_groups g "
                                                   "JOIN shared_members m ON m.group_id = g.id "
                                                   "WHERE g.status = 'active' AND g.deleted_at IS NULL "
                                                   "AND m.user_id = ? AND m.status = 'active' AND m.deleted_at IS NULL "
                                                   "ORDER BY g.updated_at DESC, g.created_at DESC"),
                                    {userId}))
        groups.append(groupOfRow(row));
    co_return groups;
}

// Treats the given list as complete: a membership of this user outside it ends, and the cached
// content of that group is hidden. Memberships of other users are left alone.
QCoro::Task<void> SharedLedgerLocalDataSource::replaceActiveGroupsForUser(QList<SharedLedgerGroup> groups,
                                                                          QString userId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    QStringList listed;
    for (const SharedLedgerGroup& group : groups) listed << group.id;

    // Read before the change: the groups the user had and no longer has.
    QStringList vanished;
    for (const Row& row : db->query(QStringLiteral("SELECT group_id FROM shared_members WHERE user_id = ? "
                                                   "AND status = 'active' AND deleted_at IS NULL"),
                                    {userId})) {
        const QString groupId = row.value(QStringLiteral("group_id")).toString();
        // With memberships in a, b and c and a list of a and c, only b is collected. After the
        // update below, b would no longer be found by its active status.
        if (!listed.contains(groupId)) vanished << groupId;
    }

    db->transaction([&] {
        QString sql = QStringLiteral("UPDATE shared_members SET status = 'removed', deleted_at = ?, updated_at = ? "
                                     "WHERE user_id = ? AND status = 'active' AND deleted_at IS NULL");
        QVariantList values{stamp, stamp, userId};
        // For a list of a and c the statement gains "AND group_id NOT IN (?, ?)" and the values
        // become stamp, stamp, user, a, c; marks and values must grow in the same order. An empty
        // list adds no clause, so all the user's active memberships end.
        if (!listed.isEmpty()) {
            QStringList marks;
            for (const QString& id : listed) {
                marks << QStringLiteral("?");
                values << id;
            }
            sql += QStringLiteral(" AND group_id NOT IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        db->execute(sql, values);
        for (const QString& groupId : vanished) hideGroupScopedCache(*db, groupId, stamp);
        // Written after the removals, so a group the user had left before is active again once it
        // is listed.
        for (const SharedLedgerGroup& group : groups) {
            writeGroupRow(*db, group, stamp);
            writeMembership(*db, group.id, userId, ownRole(group, userId), stamp);
        }
    });
}

// Adds or refreshes the given groups and, unlike replaceActiveGroupsForUser, leaves the
// memberships outside the list untouched. The list may therefore be partial, and an empty one
// changes nothing.
QCoro::Task<void> SharedLedgerLocalDataSource::upsertGroupsForUser(QList<SharedLedgerGroup> groups, QString userId) {
    if (groups.isEmpty()) co_return;
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->transaction([&] {
        for (const SharedLedgerGroup& group : groups) {
            writeGroupRow(*db, group, stamp);
            // Must be read before writeMembership replaces the row that holds it.
            const std::optional<QString> existing = existingMemberRole(*db, group.id, userId);
            // Ownership wins over the stored role. An admin who is not the owner stays admin, and
            // everyone else, a user without a live membership included, becomes a member.
            const QString role = group.ownerUserId == userId            ? QStringLiteral("owner")
                                 : existing == QLatin1String("admin") ? QStringLiteral("admin")
                                                                        : QStringLiteral("member");
            writeMembership(*db, group.id, userId, role, stamp);
        }
    });
}

// Writes a new group together with its creator's owner membership and a starting budget row, in
// one transaction, so the group does not appear without them.
QCoro::Task<void> SharedLedgerLocalDataSource::upsertCreatedGroup(SharedLedgerGroup group, QString userId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->transaction([&] {
        writeGroupRow(*db, group, stamp);
        writeMembership(*db, group.id, userId, QStringLiteral("owner"), stamp);
        // Ignore keeps a budget row that already exists for the group. The new row leaves
        // monthly_budget null, which differs from a budget of 0, starts on day 1, and is clean, so
        // it does not count as a local change.
        db->insert(QStringLiteral("shared_budgets"),
                   Row{{QStringLiteral("group_id"), group.id},
                       {QStringLiteral("monthly_budget"), QVariant()},
                       {QStringLiteral("income"), 0},
                       {QStringLiteral("fixed_expenses"), 0},
                       {QStringLiteral("start_day"), 1},
                       {QStringLiteral("use_last_day_of_month"), 0},
                       {QStringLiteral("cloud_id"), group.id},
                       {QStringLiteral("is_dirty"), 0},
                       {QStringLiteral("source_device"), QStringLiteral("desktop")},
                       {QStringLiteral("created_at"), stamp},
                       {QStringLiteral("updated_at"), stamp}},
                   Database::ConflictAction::Ignore);
    });
}

// Ends this user's membership and hides the cached content. The group row stays as it is;
// getActiveGroups drops the group for this user because the membership is no longer active.
QCoro::Task<void> SharedLedgerLocalDataSource::markGroupLeft(QString groupId, QString userId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->transaction([&] {
        db->execute(QStringLiteral("UPDATE shared_members SET status = 'left', deleted_at = ?, updated_at = ? "
                                   "WHERE group_id = ? AND user_id = ?"),
                    {stamp, stamp, groupId, userId});
        hideGroupScopedCache(*db, groupId, stamp);
    });
}

QCoro::Task<void> SharedLedgerLocalDataSource::markGroupDeleted(std::optional<QString> deletingUserId,
                                                                QString groupId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    // The deletion stamp and the purge time come from this one instant, so they lie exactly the
    // retention time apart: a group deleted on 1 March may be purged from 31 March.
    const Instant now = operationInstant();
    const QString stamp = now.toIso8601();
    const QString purgeAfter = now.addMicroseconds(kArchiveRetentionMicros).toIso8601();
    db->transaction([&] {
        // Memberships are not touched; the group's own status takes it off every user's list, so
        // markGroupRestored can bring it back with the memberships as they were.
        db->execute(QStringLiteral("UPDATE shared_groups SET status = 'deleted', deleted_at = ?, deleted_by_user_id = ?, "
                                   "purge_after_at = ?, updated_at = ? WHERE id = ?"),
                    {stamp, nullable(deletingUserId), purgeAfter, stamp, groupId});
        hideGroupScopedCache(*db, groupId, stamp);
    });
}

// Reverses the change to the group row only. The content rows hidden by markGroupDeleted keep
// their deletion stamp here, and the erased sync records are not rebuilt.
QCoro::Task<void> SharedLedgerLocalDataSource::markGroupRestored(QString groupId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->execute(QStringLiteral("UPDATE shared_groups SET status = 'active', deleted_at = NULL, deleted_by_user_id = NULL, "
                               "purge_after_at = NULL, updated_at = ? WHERE id = ?"),
                {stamp, groupId});
}

// Erases the group for good: content first, then sync records, queued deletions and memberships,
// and the group row last, so no step removes the group while rows that name it remain. It does not
// check purge_after_at; the caller decides when the time has come.
QCoro::Task<void> SharedLedgerLocalDataSource::purgeGroup(QString groupId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    db->transaction([&] {
        // The table names come from the schema's fixed list.
        for (const QString& table : SharedLedgerSchema::groupScopedTables())
            db->execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE group_id = ?"), {groupId});
        db->execute(QStringLiteral("DELETE FROM shared_sync_meta WHERE group_id = ?"), {groupId});
        db->execute(QStringLiteral("DELETE FROM shared_pending_deletes WHERE group_id = ?"), {groupId});
        db->execute(QStringLiteral("DELETE FROM shared_members WHERE group_id = ?"), {groupId});
        db->execute(QStringLiteral("DELETE FROM shared_groups WHERE id = ?"), {groupId});
    });
}

QCoro::Task<void> SharedLedgerLocalDataSource::updateGroupName(QString groupId, QString name) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->execute(QStringLiteral("UPDATE shared_groups SET name = ?, updated_at = ? WHERE id = ?"), {name, stamp, groupId});
}

// Moves ownership in the group row and in both memberships at once, so that the owner id and the
// roles agree. The former owner stays in the group as an admin.
QCoro::Task<void> SharedLedgerLocalDataSource::markOwnerTransferred(QString groupId, QString newOwnerUserId,
                                                                    QString previousOwnerUserId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->transaction([&] {
        db->execute(QStringLiteral("UPDATE shared_groups SET owner_user_id = ?, updated_at = ? WHERE id = ?"),
                    {newOwnerUserId, stamp, groupId});
        // An empty previous owner matches no membership.
        db->execute(QStringLiteral("UPDATE shared_members SET role = 'admin', updated_at = ? "
                                   "WHERE group_id = ? AND user_id = ? AND status = 'active'"),
                    {stamp, groupId, previousOwnerUserId});
        // Runs after the demotion, so if both ids name the same user, that user ends as owner. An
        // ended membership is revived, but no row is inserted when the new owner has none.
        db->execute(QStringLiteral("UPDATE shared_members SET role = 'owner', status = 'active', deleted_at = NULL, "
                                   "updated_at = ? WHERE group_id = ? AND user_id = ?"),
                    {stamp, groupId, newOwnerUserId});
    });
}

// Changes an active membership only; for a user who left or was removed it does nothing. The role
// is stored as given, and the group's owner_user_id is not changed, which is the work of
// markOwnerTransferred.
QCoro::Task<void> SharedLedgerLocalDataSource::markMemberRoleUpdated(QString groupId, QString userId, QString role) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->execute(QStringLiteral("UPDATE shared_members SET role = ?, updated_at = ? "
                               "WHERE group_id = ? AND user_id = ? AND status = 'active'"),
                {role, stamp, groupId, userId});
}

// Ends one membership and leaves the group's cached content in place, unlike markGroupLeft, so the
// group stays usable for its remaining members.
QCoro::Task<void> SharedLedgerLocalDataSource::markMemberRemoved(QString groupId, QString userId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString stamp = operationInstant().toIso8601();
    db->execute(QStringLiteral("UPDATE shared_members SET status = 'removed', deleted_at = ?, updated_at = ? "
                               "WHERE group_id = ? AND user_id = ?"),
                {stamp, stamp, groupId, userId});
}

}  // namespace quillet
