#include "features/budget/data/category_budget_history_data_source.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "data/row_push_target.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kTable = QStringLiteral("category_budget_history");

// Files from before the table existed get it on first use.
void ensureTable(Database& database) {
    if (database.tableExists(kTable)) return;
    database.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS category_budget_history (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "category_id TEXT NOT NULL, budget_amount INTEGER, created_at TEXT NOT NULL)"));
    database.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_category_budget_history_category_date "
        "ON category_budget_history (category_id, created_at DESC)"));
}

}  // namespace

QCoro::Task<qint64> CategoryBudgetHistoryDataSource::save(CategoryBudgetHistoryEntity entity) {
    const std::shared_ptr<Database> database = co_await DatabaseHelper::instance().database();
    ensureTable(*database);
    Row row = entity.toMap();
    const qint64 id = database->insert(kTable, row);
    if (_pushTarget) {
        row.set(QStringLiteral("id"), id);
        _pushTarget->pushRow(kTable, row);
    }
    co_return id;
}

}  // namespace quillet
