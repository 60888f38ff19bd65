/*
 * Runs the SQL for payment methods and for the expenses that refer to them. Each operation first
 * awaits the shared connection and then works on it synchronously. Writes go to the local table
 * first and to the push target afterwards, if one is set; the dirty flag written with the row
 * marks it as unsent. Exceptions pass through, so a write that throws is not pushed.
 */
#include "features/payment_method/data/payment_method_data_source.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
const QString kTable = QStringLiteral("payment_methods");
}  // namespace

// `sql` is taken by value so that it lives in the coroutine frame: the callers pass a temporary,
// which is gone once they return the task.
QCoro::Task<QList<PaymentMethodEntity>> PaymentMethodDataSource::read(QString sql) {
    // Declared before the statement, so this reference to the connection is released after the
    // statement is destroyed.
    const std::shared_ptr<Database> db = co_await _database.database();
    QList<PaymentMethodEntity> methods;
    Statement statement = db->prepare(sql);
    while (statement.step()) methods.append(PaymentMethodEntity::fromMap(statement.row()));
    co_return methods;
}

QCoro::Task<QList<PaymentMethodEntity>> PaymentMethodDataSource::getActive() {
    return read(QStringLiteral(
        "SELECT * FROM payment_methods WHERE deleted_at IS NULL ORDER BY sort_order ASC, created_at ASC"));
}

QCoro::Task<QList<PaymentMethodEntity>> PaymentMethodDataSource::getAllIncludingDeleted() {
    return read(QStringLiteral("SELECT * FROM payment_methods ORDER BY sort_order ASC, created_at ASC"));
}

QCoro::Task<void> PaymentMethodDataSource::insert(PaymentMethodEntity method) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const Instant now = nowInstant();
    // Times the caller has already set are kept. Missing ones share one instant, so a new row does
    // not look as if it was changed after its creation.
    if (!method.createdAt) method.createdAt = now;
    if (!method.updatedAt) method.updatedAt = now;
    Row row = method.toMap();
    // Set on the row, not on the entity, so the pushed copy carries the flag just as the table
    // does.
    row.set(QStringLiteral("is_dirty"), 1);
    db->insert(kTable, row);
    if (RowPushTarget* target = _database.rowPushTarget()) target->pushRow(kTable, row);
}

QCoro::Task<int> PaymentMethodDataSource::update(PaymentMethodEntity method) {
    const std::shared_ptr<Database> db = co_await _database.database();
    // Fills in only a missing time; a caller that passes an old `updatedAt` keeps it, so it must
    // be refreshed before the call.
    if (!method.updatedAt) method.updatedAt = nowInstant();
    Row row = method.toMap();
    row.set(QStringLiteral("is_dirty"), 1);
    const int changed = db->update(kTable, row, QStringLiteral("id = ?"), {method.id});
    if (changed > 0) {
        if (RowPushTarget* target = _database.rowPushTarget()) target->pushRow(kTable, row);
    }
    co_return changed;
}

QCoro::Task<void> PaymentMethodDataSource::softDelete(QString id) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString now = nowInstant().toIso8601();
    // The deleted_at condition makes a repeated call change nothing, neither the deletion time nor
    // updated_at.
    db->execute(QStringLiteral("UPDATE payment_methods SET deleted_at = ?, updated_at = ?, is_dirty = 1 "
                               "WHERE id = ? AND deleted_at IS NULL"),
                {now, now, id});
    if (RowPushTarget* target = _database.rowPushTarget()) target->pushDelete(kTable, id, std::nullopt);
}

QCoro::Task<void> PaymentMethodDataSource::reorder(QStringList ids) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString now = nowInstant().toIso8601();
    QList<Row> written;
    // A throw in here skips the push below, so a partly written order is not sent.
    db->transaction([&] {
        Statement update = db->prepare(
            QStringLiteral("UPDATE payment_methods SET sort_order = ?, updated_at = ?, is_dirty = 1 WHERE id = ?"));
        // The list index becomes sort_order: for b, a, c the rows get b 0, a 1, c 2. An id that
        // occurs twice ends with its last position.
        for (int i = 0; i < ids.size(); ++i) {
            // A statement that has run must be reset before it can take new values; the reread
            // loop needs the same.
            update.reset();
            update.bindAll({i, now, ids[i]});
            update.execute();
        }
        // The update sets three columns only, but a push takes a whole row, so the rows are read
        // back inside the same transaction. An unknown id yields no row and is left out.
        Statement reread = db->prepare(QStringLiteral("SELECT * FROM payment_methods WHERE id = ? LIMIT 1"));
        for (const QString& id : ids) {
            reread.reset();
            reread.bindAll({id});
            if (reread.step()) written.append(reread.row());
        }
    });
    // Only after the commit: the backend never sees an order this table does not hold.
    if (RowPushTarget* target = _database.rowPushTarget()) {
        for (const Row& row : written) target->pushRow(kTable, row);
    }
}

QCoro::Task<int> PaymentMethodDataSource::countReferencingExpenses(QString id) {
    const std::shared_ptr<Database> db = co_await _database.database();
    Statement statement = db->prepare(QStringLiteral(
        "SELECT COUNT(*) AS c FROM expenses WHERE payment_method_id = ? AND deleted_at IS NULL"));
    statement.bindAll({id});
    const int count = statement.step() && !statement.columnIsNull(0) ? int(statement.columnInt64(0)) : 0;
    co_return count;
}

QCoro::Task<double> PaymentMethodDataSource::sumForMethod(QString id, QDateTime start, QDateTime end) {
    const std::shared_ptr<Database> db = co_await _database.database();
    Statement statement = db->prepare(QStringLiteral(
        "SELECT SUM(amount) AS total FROM expenses WHERE payment_method_id = ? AND deleted_at IS NULL "
        "AND date >= ? AND date <= ?"));
    // Compares as epoch milliseconds, so the time zone of the two QDateTime values does not
    // matter.
    statement.bindAll({id, start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()});
    // SUM over no matching rows is NULL, not 0, hence the null test that turns it into 0.0.
    const double total = statement.step() && !statement.columnIsNull(0) ? statement.columnDouble(0) : 0.0;
    co_return total;
}

}  // namespace quillet
