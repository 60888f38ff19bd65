#include "features/category/data/category_expense_links.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<int> CategoryExpenseLinks::countLive(QString categoryId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    Statement statement =
        db->prepare(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE categoryId = ? AND deleted_at IS NULL"));
    statement.bindAll({categoryId});
    const int count = statement.step() ? int(statement.columnInt64(0)) : 0;
    co_return count;
}

QCoro::Task<int> CategoryExpenseLinks::moveLive(QString categoryId, QString targetId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    const QString now = nowInstant().toIso8601();
    QList<Row> moved;
    db->transaction([&] {
        QList<qint64> ids;
        Statement select = db->prepare(QStringLiteral("SELECT id FROM expenses WHERE categoryId = ? AND deleted_at IS NULL"));
        select.bindAll({categoryId});
        while (select.step()) ids.append(select.columnInt64(0));
        // Dirty, so that a push lost with the process goes out with the next synchronisation.
        Statement update = db->prepare(QStringLiteral(
            "UPDATE expenses SET categoryId = ?, updated_at = ?, is_dirty = 1 WHERE id = ? AND deleted_at IS NULL"));
        Statement reread = db->prepare(QStringLiteral("SELECT * FROM expenses WHERE id = ? LIMIT 1"));
        for (const qint64 id : ids) {
            update.reset();
            update.bindAll({targetId, now, id});
            update.execute();
            reread.reset();
            reread.bindAll({id});
            if (reread.step()) moved.append(reread.row());
        }
    });
    if (RowPushTarget* target = _database.rowPushTarget()) {
        for (const Row& row : moved) target->pushRow(QStringLiteral("expenses"), row);
    }
    co_return int(moved.size());
}

}  // namespace quillet
