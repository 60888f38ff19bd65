/*
 * Gives the budget data sources their connection, their tables and a common way to insert and push
 * a row. A source opens the database, has ensureTable create its table if needed, and only then
 * runs its SQL. Nothing is cached here: connection, push target and clock are asked for on each
 * call.
 */
#include "features/budget/data/budget_tables.h"

#include "base/error.h"
#include "core/database/database.h"
#include "data/database_helper.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "platform/clock/clock.h"

namespace quillet::BudgetTables {

std::shared_ptr<Database> openDatabase() {
    // The expense database's connection is preferred and DatabaseHelper's is the fallback. The
    // throw below means that callers can use the result without a null check.
    std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
    if (!database) database = DatabaseHelper::instance().openDatabase();
    if (!database) throw Error(QStringLiteral("the local database is not open"));
    return database;
}

void ensureTable(Database& database, const QString& table) {
    // A table that exists is left as it is; the index and the sync columns below are added only by
    // the call that creates the table.
    if (database.tableExists(table)) return;
    if (table == QLatin1String("budgets")) ExpenseSchema::create(database, ExpenseSchema::budgets());
    else if (table == QLatin1String("budget_history")) ExpenseSchema::create(database, ExpenseSchema::budgetHistory());
    else if (table == QLatin1String("budget_period_settings")) ExpenseSchema::create(database, ExpenseSchema::budgetPeriodSettings());
    else if (table == QLatin1String("monthly_budget_history")) ExpenseSchema::create(database, ExpenseSchema::monthlyBudgetHistory());
    else if (table == QLatin1String("custom_budgets")) ExpenseSchema::create(database, ExpenseSchema::customBudgets());
    else if (table == QLatin1String("custom_budget_history")) ExpenseSchema::create(database, ExpenseSchema::customBudgetHistory());
    else throw Error(QStringLiteral("not a budget table: ") + table);
    if (table == QLatin1String("budget_history")) {
        database.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_budget_history_created_at ON budget_history(created_at DESC)"));
    }
    // The writes here mark rows dirty, so the new table needs the sync columns too.
    const std::pair<const char*, const char*> syncColumns[] = {
        {"cloud_id", "TEXT"}, {"is_dirty", "INTEGER NOT NULL DEFAULT 0"}, {"deleted_at", "TEXT"},
        {"source_device", "TEXT DEFAULT 'mobile'"}, {"updated_at", "TEXT"}, {"created_at", "TEXT"}};
    for (const auto& [column, definition] : syncColumns)
        DatabaseHelper::addColumnIfNotExists(database, table, QString::fromLatin1(column), QString::fromLatin1(definition));
    // History rows get their cloud id from the push, one per row.
    if (table == QLatin1String("custom_budget_history")) {
        // Rows still waiting for a cloud id stay outside this index, while a second row with the
        // same cloud id is refused.
        database.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_custom_budget_history_cloud_id "
                                     "ON custom_budget_history (cloud_id) WHERE cloud_id IS NOT NULL"));
    }
}

RowPushTarget* pushTarget() { return ExpenseDatabase::instance().rowPushTarget(); }

// Works with two rows: the stored copy gets the dirty flag, the pushed one gets the id, which is
// known only after the insert. Without a push target the row simply stays dirty in the table.
qint64 insertDirtyAndPush(Database& database, const QString& table, Row row) {
    Row stored = row;
    stored.set(QStringLiteral("is_dirty"), 1);
    const qint64 id = database.insert(table, stored);
    row.set(QStringLiteral("id"), id);
    if (RowPushTarget* target = pushTarget()) target->pushRow(table, row);
    return id;
}

// Converting first gives one text per moment: in a zone two hours ahead, 10:00 UTC is written as
// 12:00 local time.
QString isoText(const QDateTime& time) { return Instant::fromDateTime(time.toLocalTime()).toIso8601(); }

QDateTime now() { return Clock::current().now(); }

}  // namespace quillet::BudgetTables
