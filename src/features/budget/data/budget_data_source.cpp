/*
 * Reads and writes the budget record as one row, mapping between table columns and BudgetEntity.
 * Reads take columns by position and by stored type, so an unexpected type becomes a default or an
 * empty value instead of an error. Both writes mark the row dirty and then offer it to the push
 * target, so the local table is written before anything is sent.
 */
#include "features/budget/data/budget_data_source.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/stored_time_reader.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {
const QString kTable = QStringLiteral("budgets");
}

std::optional<BudgetEntity> BudgetDataSource::getCurrent() {
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    // Read by column type with BudgetEntity::fromMap's rules (its tests hold
    // both to the same answers): the record is read several times per screen.
    CachedStatement statement = database->cached(QStringLiteral(
        "SELECT id, monthly_budget, income, fixed_expenses, start_day, use_last_day_of_month, created_at, updated_at "
        "FROM budgets WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1"));
    // No live row is a normal answer, given as nullopt; callers then choose their own defaults.
    if (!statement->step()) return std::nullopt;
    const Statement& row = *statement;
    // Gives nullopt for NULL, text or real values, which lets the fields below tell a missing
    // number from a stored 0.
    const auto integer = [&row](int column) -> std::optional<qint64> {
        if (row.columnType(column) != Statement::ColumnType::Integer) return std::nullopt;
        return row.columnInt64(column);
    };
    StoredTimeReader times;
    const auto localTime = [&row, &times](int column) -> std::optional<QDateTime> {
        if (row.columnType(column) != Statement::ColumnType::Text) return std::nullopt;
        const std::optional<Instant> time = times.read(row.columnUtf8(column));
        if (!time) return std::nullopt;
        return time->toLocal().toDateTime();
    };
    BudgetEntity entity;
    // The indexes follow the SELECT list, so a column added or moved there must be moved here too.
    // Amounts fall back to 0, but monthlyBudget stays empty when it is not an integer.
    entity.id = integer(0);
    entity.monthlyBudget = integer(1);
    entity.income = integer(2).value_or(0);
    entity.fixedExpenses = integer(3).value_or(0);
    entity.startDay = clampStartDay(integer(4).value_or(1));
    // An empty optional never equals 1, so a missing flag reads as false, as does any integer
    // other than 1.
    entity.useLastDayOfMonth = integer(5) == 1;
    entity.createdAt = localTime(6);
    entity.updatedAt = localTime(7);
    return entity;
}

qint64 BudgetDataSource::insert(const BudgetEntity& budget) {
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kTable);
    // One clock reading serves both columns, so a new record has equal creation and update times.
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
    // Two versions of the row are needed: the stored one drops id, which the WHERE clause
    // supplies, and gains the local is_dirty mark; the pushed one stays as toMap made it.
    Row stored = row;
    stored.remove(QStringLiteral("id"));
    stored.set(QStringLiteral("is_dirty"), 1);
    const int changed = database->update(kTable, stored, QStringLiteral("id = ?"), {*budget.id});
    // Without a push target the change is still stored, and the row simply stays dirty.
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kTable, row);
    return changed;
}

}  // namespace quillet
