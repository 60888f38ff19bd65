#include "features/shared_ledger/data/shared_mirror_guard.h"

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

bool SharedMirrorGuard::admits(Database& database, const QString& table, const QString& groupId,
                               const QVariant& cloudId) {
    if (cloudId.isNull() || !crossGroupTables().contains(table)) return true;
    // The table name comes from the fixed list above.
    const QVariant holder = database.queryValue(
        QStringLiteral("SELECT group_id FROM ") + table + QStringLiteral(" WHERE cloud_id = ? AND group_id <> ? LIMIT 1"),
        {cloudId, groupId});
    if (!holder.isValid()) return true;
    log::warning(u"SharedLedgerMirror", QStringLiteral("skipped ") + table + QStringLiteral(" row ") +
                                            cloudId.toString() + QStringLiteral(" of group ") + groupId +
                                            QStringLiteral(": its cloud id belongs to group ") + holder.toString());
    return false;
}

bool SharedMirrorGuard::replaceRow(Database& database, const QString& table, const Row& row) {
    if (!admits(database, table, row.value(QStringLiteral("group_id")).toString(), row.value(QStringLiteral("cloud_id"))))
        return false;
    database.insert(table, row, Database::ConflictAction::Replace);
    return true;
}

}  // namespace quillet
