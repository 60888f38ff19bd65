/*
 * Finds out whether a different group already holds a cloud id before a mirror row is written, so
 * a replace cannot delete that row. For one row, replaceRow asks admits and then inserts; for a
 * snapshot, heldByOtherGroups returns the ids to leave out and the caller does the writing. Both
 * checks test the same table list and log through the same helper. Nothing is remembered between
 * calls, so an answer holds only while no other write comes between the check and the insert.
 */
#include "features/shared_ledger/data/shared_mirror_guard.h"

#include "base/json.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/database/row.h"

namespace quillet {

const QStringList& SharedMirrorGuard::crossGroupTables() {
    static const QStringList tables{QStringLiteral("shared_expenses"), QStringLiteral("shared_incomes"),
                                    QStringLiteral("shared_budget_history"),
                                    QStringLiteral("shared_category_budget_history")};
    return tables;
}

namespace {

void logSkipped(const QString& table, const QString& cloudId, const QString& groupId, const QString& holder) {
    log::warning(u"SharedLedgerMirror", QStringLiteral("skipped ") + table + QStringLiteral(" row ") + cloudId +
                                            QStringLiteral(" of group ") + groupId +
                                            QStringLiteral(": its cloud id belongs to group ") + holder);
}

}  // namespace

bool SharedMirrorGuard::admits(Database& database, const QString& table, const QString& groupId,
                               const QVariant& cloudId) {
    // A null cloud id cannot collide, because a unique index lets nulls repeat. The table test
    // also keeps names outside the list out of the SQL text built below.
    if (cloudId.isNull() || !crossGroupTables().contains(table)) return true;
    // The table name comes from the fixed list above.
    const QVariant holder = database.queryValue(
        QStringLiteral("SELECT group_id FROM ") + table + QStringLiteral(" WHERE cloud_id = ? AND group_id <> ? LIMIT 1"),
        {cloudId, groupId});
    // The query leaves out the row's own group, so replacing a row the same group already holds is
    // admitted.
    if (!holder.isValid()) return true;
    logSkipped(table, cloudId.toString(), groupId, holder.toString());
    return false;
}

QSet<QString> SharedMirrorGuard::heldByOtherGroups(Database& database, const QString& table, const QString& groupId,
                                                   const QStringList& cloudIds) {
    QSet<QString> held;
    if (cloudIds.isEmpty() || !crossGroupTables().contains(table)) return held;
    // The ids go in as one JSON array: one statement, whatever the snapshot's size.
    Json ids = Json::array();
    for (const QString& id : cloudIds) ids.push_back(toStd(id));
    CachedStatement holders = database.cached(
        QStringLiteral("SELECT cloud_id, group_id FROM ") + table +
        QStringLiteral(" WHERE group_id <> ? AND cloud_id IN (SELECT value FROM json_each(?))"));
    // The order follows the question marks: the group first, then the JSON text that json_each
    // unpacks.
    holders->bindAll({groupId, fromStd(ids.dump())});
    while (holders->step()) {
        const QString cloudId = holders->columnText(0);
        // An id can come back once per holding row; only the first holder is logged.
        if (held.contains(cloudId)) continue;
        held.insert(cloudId);
        logSkipped(table, cloudId, groupId, holders->columnText(1));
    }
    return held;
}

void SharedMirrorGuard::reportSkipped(const QString& table, const QString& cloudId, const QString& groupId,
                                      const QString& holder) {
    logSkipped(table, cloudId, groupId, holder);
}

bool SharedMirrorGuard::replaceRow(Database& database, const QString& table, const Row& row) {
    if (!admits(database, table, row.value(QStringLiteral("group_id")).toString(), row.value(QStringLiteral("cloud_id"))))
        return false;
    database.insert(table, row, Database::ConflictAction::Replace);
    return true;
}

}  // namespace quillet
