/*
 * Counts a category's live expenses with its own query, but moves them through the expense data
 * source, so the rules for changing an expense row stay there. Both methods wait for the database
 * first.
 */
#include "features/category/data/category_expense_links.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "data/expense_database.h"
#include "features/expense/data/expense_data_source.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<int> CategoryExpenseLinks::countLive(QString categoryId) {
    const std::shared_ptr<Database> db = co_await _database.database();
    Statement statement =
        db->prepare(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE categoryId = ? AND deleted_at IS NULL"));
    statement.bindAll({categoryId});
    // COUNT(*) yields a row even when nothing matches, so an empty category gives 0 through the
    // column.
    const int count = statement.step() ? int(statement.columnInt64(0)) : 0;
    co_return count;
}

QCoro::Task<int> CategoryExpenseLinks::moveLive(QString categoryId, QString targetId) {
    // The handle is dropped: the data source fetches it through the callback below.
    co_await _database.database();
    ExpenseDatabase* database = &_database;
    // The expense store's own category move: dirty in the same statement,
    // pushed at once while the push session is on.
    ExpenseDataSource expenses(ExpenseStoreContext{.database = [database] { return database->openDatabase(); },
                                                   .pushTarget = [database] { return database->rowPushTarget(); }});
    co_return expenses.updateCategoryToEtc(categoryId, targetId);
}

}  // namespace quillet
