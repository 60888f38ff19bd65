// IncomeDataSource: the writes a move between ledgers makes in two steps,
// storing the moved income first and publishing it once the source is gone.
#include "features/income/data/income_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/sync/data/sync_push_service.h"

namespace quillet {

namespace {

const QString kDeferredIncomesCloudTable = QStringLiteral("sync_incomes");

}  // namespace

void IncomeDataSource::insertDeferred(const Income& income) {
    const std::shared_ptr<Database> db = openWithTable();
    // A retried move finds its row already written.
    if (db->queryFirst(QStringLiteral("SELECT id FROM incomes WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {income.id})) return;
    Row row = income.toMap();
    const QString now = nowInstant().toIso8601();
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    row.set(QStringLiteral("cloud_id"), income.id);
    row.set(QStringLiteral("is_dirty"), 1);
    // A rolled-back earlier attempt may have queued the deletion of this very
    // id; the income is back, so that deletion must not be sent.
    try {
        db->execute(QStringLiteral("DELETE FROM pending_deletes WHERE cloud_table = ? AND cloud_id = ?"), {kDeferredIncomesCloudTable, income.id});
    } catch (const std::exception& error) {
        log::debug(QStringLiteral("IncomeMove"), QStringLiteral("잔여 tombstone 정리 실패: ") + QString::fromUtf8(error.what()));
    }
    db->insert(QStringLiteral("incomes"), row, Database::ConflictAction::Replace);
}

void IncomeDataSource::publishDeferred(const QString& id) {
    const std::optional<Row> row = _context.openDatabase()->queryFirst(QStringLiteral("SELECT * FROM incomes WHERE id = ? LIMIT 1"), {id});
    if (RowPushTarget* target = _context.push(); target && row) target->pushRow(QStringLiteral("incomes"), *row);
}

int IncomeDataSource::hardDeleteDeferred(const QString& id) {
    const std::shared_ptr<Database> db = openWithTable();
    return db->transaction([&] {
        const std::optional<Row> stored = db->queryFirst(QStringLiteral("SELECT cloud_id, is_dirty FROM incomes WHERE id = ? LIMIT 1"), {id});
        if (!stored) return 0;
        const bool dirty = stored->isNull(QStringLiteral("is_dirty")) || stored->value(QStringLiteral("is_dirty")).toInt() != 0;
        const QString cloudId = stored->value(QStringLiteral("cloud_id")).toString().trimmed();
        // Only a row the backend took needs its deletion sent.
        if (!dirty && !cloudId.isEmpty()) {
            ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
            SyncPushService::recordPendingDeleteRow(*db, kDeferredIncomesCloudTable, cloudId);
        }
        return db->execute(QStringLiteral("DELETE FROM incomes WHERE id = ?"), {id});
    });
}

}  // namespace quillet
