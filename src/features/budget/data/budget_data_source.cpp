#include "features/budget/data/budget_data_source.h"

#include "core/database/database.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {
const QString kTable = QStringLiteral("budgets");
}

std::optional<BudgetEntity> BudgetDataSource::getCurrent() {
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    const std::optional<Row> row = database->queryFirst(QStringLiteral(
        "SELECT id, monthly_budget, income, fixed_expenses, start_day, use_last_day_of_month, created_at, updated_at "
        "FROM budgets WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1"));
    if (!row) return std::nullopt;
    return BudgetEntity::fromMap(*row);
}

qint64 BudgetDataSource::insert(const BudgetEntity& budget) {
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kTable);
    const QDateTime now = BudgetTables::now();
    const QString nowText = BudgetTables::isoText(now);
    Row row = budget.toMap(now);
    row.set(QStringLiteral("created_at"), nowText);
    row.set(QStringLiteral("updated_at"), nowText);
    return BudgetTables::insertDirtyAndPush(*database, kTable, row);
}

int BudgetDataSource::update(const BudgetEntity& budget) {
    if (!budget.id) return 0;
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    const Row row = budget.toMap(BudgetTables::now());
    Row stored = row;
    stored.remove(QStringLiteral("id"));
    stored.set(QStringLiteral("is_dirty"), 1);
    const int changed = database->update(kTable, stored, QStringLiteral("id = ?"), {*budget.id});
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kTable, row);
    return changed;
}

}  // namespace quillet
