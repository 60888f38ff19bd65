// ExpenseDataSource: the writes a move between ledgers makes in two steps,
// storing the moved row first and publishing it once the source is gone.
#include "features/expense/data/expense_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "data/expense_schema.h"
#include "features/sync/data/sync_push_service.h"

namespace quillet {

namespace {

const QString kCloudTable = QStringLiteral("sync_expenses");

}  // namespace

QCoro::Task<qint64> ExpenseDataSource::insertDeferred(Expense expense) {
    const Row row = co_await insertRow(std::move(expense));
    const QString cloudId = row.value(QStringLiteral("cloud_id")).toString().trimmed();
    if (!cloudId.isEmpty()) {
        // A rolled-back earlier attempt may have queued the deletion of this
        // very cloud id; the row is back, so the deletion must not be sent.
        try {
            database()->execute(QStringLiteral("DELETE FROM pending_deletes WHERE cloud_table = ? AND cloud_id = ?"), {kCloudTable, cloudId});
        } catch (const std::exception& error) {
            log::warning(QStringLiteral("LedgerMove"), QStringLiteral("잔여 tombstone 정리 실패: ") + QString::fromUtf8(error.what()));
        }
    }
    co_return row.value(QStringLiteral("id")).toLongLong();
}

void ExpenseDataSource::publishDeferred(qint64 id) {
    if (const std::optional<Row> row = database()->queryFirst(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id}))
        publishRow(*row);
}

int ExpenseDataSource::hardDeleteDeferred(qint64 id) {
    const std::shared_ptr<Database> db = database();
    ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
    return db->transaction([&] {
        const std::optional<Row> stored = db->queryFirst(QStringLiteral("SELECT cloud_id, is_dirty FROM expenses WHERE id = ? LIMIT 1"), {id});
        if (!stored) return 0;
        const bool dirty = stored->isNull(QStringLiteral("is_dirty")) || stored->value(QStringLiteral("is_dirty")).toInt() != 0;
        const QString cloudId = stored->value(QStringLiteral("cloud_id")).toString().trimmed();
        // Only a row the backend took needs its deletion sent.
        if (!dirty && !cloudId.isEmpty()) SyncPushService::recordPendingDeleteRow(*db, kCloudTable, cloudId);
        return db->execute(QStringLiteral("DELETE FROM expenses WHERE id = ?"), {id});
    });
}

std::optional<QString> ExpenseDataSource::cloudIdOf(qint64 id) {
    const QVariant cloudId = database()->queryValue(QStringLiteral("SELECT cloud_id FROM expenses WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    if (!cloudId.isValid() || cloudId.isNull()) return std::nullopt;
    return cloudId.toString();
}

std::optional<qint64> ExpenseDataSource::findActiveIdByCloudId(const QString& cloudId) {
    const QVariant id = database()->queryValue(QStringLiteral("SELECT id FROM expenses WHERE cloud_id = ? AND deleted_at IS NULL LIMIT 1"), {cloudId});
    if (!id.isValid() || id.isNull()) return std::nullopt;
    return id.toLongLong();
}

}  // namespace quillet
