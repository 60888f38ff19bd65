/*
 * Reads and writes the income categories and passes each change on to the push target. The reads
 * of categories and the writes first wait for the connection and make sure the table exists. A
 * write is stored locally before it is handed over, so without a target the row simply stays
 * marked dirty. A deletion also queues a tombstone in its own transaction.
 */
#include "features/income/data/income_category_data_source.h"

#include "base/fire_and_forget.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/sync/data/sync_push_service.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kTable = QStringLiteral("income_categories");

QCoro::Task<std::shared_ptr<Database>> openWithIncomeCategoryTable(ExpenseDatabase& database) {
    std::shared_ptr<Database> db = co_await database.database();
    // The check spares the schema step on each call once the table is there.
    if (!db->tableExists(kTable)) ExpenseSchema::create(*db, ExpenseSchema::incomeCategories());
    co_return db;
}

}  // namespace

QCoro::Task<QList<IncomeCategory>> IncomeCategoryDataSource::getAll() {
    const std::shared_ptr<Database> db = co_await openWithIncomeCategoryTable(_database);
    QList<IncomeCategory> categories;
    // Categories with the same sort order are listed by their creation time, oldest first.
    Statement statement = db->prepare(QStringLiteral(
        "SELECT * FROM income_categories WHERE deleted_at IS NULL ORDER BY sort_order ASC, created_at ASC"));
    while (statement.step()) categories.append(IncomeCategory::fromMap(statement.row()));
    co_return categories;
}

QCoro::Task<std::optional<IncomeCategory>> IncomeCategoryDataSource::getById(QString id) {
    const std::shared_ptr<Database> db = co_await openWithIncomeCategoryTable(_database);
    const std::optional<Row> row = db->queryFirst(QStringLiteral("SELECT * FROM income_categories WHERE id = ? LIMIT 1"), {id});
    if (!row) co_return std::nullopt;
    co_return IncomeCategory::fromMap(*row);
}

QCoro::Task<QString> IncomeCategoryDataSource::insert(IncomeCategory category) {
    const std::shared_ptr<Database> db = co_await openWithIncomeCategoryTable(_database);
    const std::optional<Row> last =
        db->queryFirst(QStringLiteral("SELECT MAX(sort_order) AS m FROM income_categories WHERE deleted_at IS NULL"));
    // MAX gives NULL when there is no live category, so the first one gets 0. With live orders 0,
    // 1 and 4 the next gets 5; gaps are not filled, and deleted rows do not count.
    const QVariant maximum = last ? last->value(QStringLiteral("m")) : QVariant();
    if (category.id.isEmpty()) category.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    category.sortOrder = maximum.isNull() ? 0 : maximum.toInt() + 1;
    const QString now = nowInstant().toIso8601();
    // The map is taken after the id and the sort order are settled, and the stamps are set after
    // it, so they replace whatever the category carried.
    Row row = category.toMap();
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    row.set(QStringLiteral("cloud_id"), category.id);
    row.set(QStringLiteral("is_dirty"), 1);
    db->insert(kTable, row);
    if (RowPushTarget* target = _database.rowPushTarget()) target->pushRow(kTable, row);
    co_return category.id;
}

QCoro::Task<int> IncomeCategoryDataSource::update(IncomeCategory category) {
    const std::shared_ptr<Database> db = co_await openWithIncomeCategoryTable(_database);
    Row row = category.toMap();
    row.set(QStringLiteral("updated_at"), nowInstant().toIso8601());
    row.set(QStringLiteral("is_dirty"), 1);
    // A soft-deleted or unknown id matches no row: the result is 0 and nothing is pushed.
    const int changed = db->update(kTable, row, QStringLiteral("id = ? AND deleted_at IS NULL"), {category.id});
    if (changed > 0) {
        // Read back rather than pushing the map above, so the push carries the complete row as the
        // table now holds it.
        const std::optional<Row> stored =
            db->queryFirst(QStringLiteral("SELECT * FROM income_categories WHERE id = ? LIMIT 1"), {category.id});
        if (RowPushTarget* target = _database.rowPushTarget(); target && stored) target->pushRow(kTable, *stored);
    }
    co_return changed;
}

QCoro::Task<int> IncomeCategoryDataSource::softDelete(QString id) {
    const std::shared_ptr<Database> db = co_await openWithIncomeCategoryTable(_database);
    // Read before the deletion, because the seed branch below needs the row as it was while still
    // live.
    const std::optional<Row> live = db->queryFirst(
        QStringLiteral("SELECT * FROM income_categories WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    const QString now = nowInstant().toIso8601();
    int changed = 0;
    db->transaction([&] {
        changed = db->execute(QStringLiteral("UPDATE income_categories SET deleted_at = ?, updated_at = ?, "
                                             "is_dirty = 1 WHERE id = ? AND deleted_at IS NULL"),
                              {now, now, id});
        // Deleting an unknown or already deleted category queues no tombstone, and an earlier
        // deletion keeps its time.
        if (changed == 0) return;
        // The push of the deletion clears it; the next synchronisation retries it otherwise.
        ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
        SyncPushService::recordPendingDeleteRow(*db, QStringLiteral("sync_income_categories"), id);
    });
    // The push is started only after the transaction, so the backend is not told of a deletion
    // that failed to commit here.
    RowPushTarget* target = _database.rowPushTarget();
    if (changed > 0 && target) {
        if (live && live->value(QStringLiteral("is_seed")).toInt() == 1) {
            // A seed was stored without a push: the backend gets the row, then its deletion.
            fireAndForget(
                [](RowPushTarget* target, Row row, QString id) -> QCoro::Task<void> {
                    co_await target->pushRowAwaited(kTable, row);
                    target->pushDelete(kTable, id, std::nullopt);
                }(target, *live, id),
                QStringLiteral("IncomeCategoryDataSource"));
        } else {
            target->pushDelete(kTable, id, std::nullopt);
        }
    }
    co_return changed;
}

std::optional<quint64> IncomeCategoryDataSource::writeMark() const {
    // A plain call that takes the connection as it is, without waiting for one to be opened.
    const std::shared_ptr<Database> db = _database.openDatabase();
    if (!db || !db->isOpen()) return std::nullopt;
    return db->tableWriteMark(kTable);
}

// Counts live incomes only: a category used by two live incomes and one deleted income gives 2.
QCoro::Task<int> IncomeCategoryDataSource::countIncomesUsing(QString id) {
    const std::shared_ptr<Database> db = co_await _database.database();
    // The incomes table is not created here; without it no income can use the category.
    if (!db->tableExists(QStringLiteral("incomes"))) co_return 0;
    Statement statement =
        db->prepare(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE category_id = ? AND deleted_at IS NULL"));
    statement.bindAll({id});
    co_return statement.step() && !statement.columnIsNull(0) ? int(statement.columnInt64(0)) : 0;
}

}  // namespace quillet
