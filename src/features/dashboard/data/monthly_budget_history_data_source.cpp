/*
 * Reads and writes one month's budget history row through SQL. Both methods first open the
 * database and ensure the table, so neither depends on the other having run. Saving ends by
 * handing the stored row to the push target when there is one.
 */
#include "features/dashboard/data/monthly_budget_history_data_source.h"

#include "core/database/database.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {

const QString kTable = QStringLiteral("monthly_budget_history");

std::shared_ptr<Database> openWithMonthlyBudgetHistoryTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kTable);
    return database;
}

}  // namespace

std::optional<MonthlyBudgetHistory> MonthlyBudgetHistoryDataSource::getByYearMonth(int year, int month) {
    const std::shared_ptr<Database> database = openWithMonthlyBudgetHistoryTable();
    const std::optional<Row> row = database->queryFirst(
        QStringLiteral("SELECT id, year, month, budget, spent, saved, status, created_at FROM monthly_budget_history "
                       "WHERE year = ? AND month = ? AND deleted_at IS NULL LIMIT 1"),
        {year, month});
    if (!row) return std::nullopt;
    return MonthlyBudgetHistory::fromMap(*row);
}

qint64 MonthlyBudgetHistoryDataSource::save(const MonthlyBudgetHistory& history) {
    const std::shared_ptr<Database> database = openWithMonthlyBudgetHistoryTable();
    Row row = history.toMap();
    // Looked up before the insert, because replacing drops the old row and its cloud_id with it.
    const QVariant cloudId = database->queryValue(
        QStringLiteral("SELECT cloud_id FROM monthly_budget_history WHERE year = ? AND month = ?"), {history.year, history.month});
    if (cloudId.isValid() && !cloudId.isNull()) row.set(QStringLiteral("cloud_id"), cloudId);
    // Both stamps share one clock reading, so saving a month again also moves its created_at.
    const QString now = BudgetTables::isoText(BudgetTables::now());
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    // Dirty until a push of this version succeeds, so a push lost with the
    // process is sent by the next sync.
    row.set(QStringLiteral("is_dirty"), 1);
    const qint64 id = database->insert(kTable, row, Database::ConflictAction::Replace);
    // Read back by id so the push carries every column as the table holds it, not just those set
    // here.
    const std::optional<Row> written = database->queryFirst(QStringLiteral("SELECT * FROM monthly_budget_history WHERE id = ?"), {id});
    if (written) {
        if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kTable, *written);
    }
    return id;
}

}  // namespace quillet
