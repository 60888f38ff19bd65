/*
 * Reads and writes custom budgets, opening the connection and ensuring the table at the start of
 * each operation. Both reads go through one helper that builds the query and turns rows into
 * entities. Writes change the table first and turn to the push target afterwards. A deletion keeps
 * the row and sets `deleted_at`, which the reads and later writes filter on.
 */
#include "features/budget/data/custom_budget_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {

const QString kTable = QStringLiteral("custom_budgets");
const QString kColumns = QStringLiteral(
    "id, name, emoji, amount, category_ids, period_type, start_date, end_date, recur_interval_days, rollover_enabled, "
    "created_at, updated_at");

std::shared_ptr<Database> openWithCustomBudgetTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kTable);
    return database;
}

// `where` becomes part of the SQL text and ends the statement, so it may carry ORDER BY or LIMIT;
// it must be fixed text, with the callers' data bound through `values`.
QList<CustomBudgetEntity> readBudgets(Database& database, const QString& where, const QVariantList& values) {
    QList<CustomBudgetEntity> budgets;
    for (const Row& row : database.query(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM custom_budgets WHERE ") + where,
                                         values)) {
        // Caught per row, so one unreadable row does not cost the caller the others.
        try {
            budgets.append(CustomBudgetEntity::fromMap(row));
        } catch (const std::exception& error) {
            log::warning(QStringLiteral("CustomBudget"), QStringLiteral("skipped unreadable row %1: %2")
                                                             .arg(row.value(QStringLiteral("id")).toString(),
                                                                  QString::fromUtf8(error.what())));
        }
    }
    return budgets;
}

// Works on a copy: insert and update store the flagged copy but push their own row, which this
// leaves unchanged.
Row dirty(Row row) {
    row.set(QStringLiteral("is_dirty"), 1);
    return row;
}

}  // namespace

QList<CustomBudgetEntity> CustomBudgetDataSource::getAll() {
    const std::shared_ptr<Database> database = openWithCustomBudgetTable();
    return readBudgets(*database, QStringLiteral("deleted_at IS NULL ORDER BY created_at ASC"), {});
}

std::optional<CustomBudgetEntity> CustomBudgetDataSource::getById(const QString& id) {
    const std::shared_ptr<Database> database = openWithCustomBudgetTable();
    // A row that cannot be read is skipped by the helper, so its id gives none, just like an
    // unknown or deleted one.
    const QList<CustomBudgetEntity> found = readBudgets(*database, QStringLiteral("id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

void CustomBudgetDataSource::insert(const CustomBudgetEntity& budget) {
    const std::shared_ptr<Database> database = openWithCustomBudgetTable();
    const QDateTime now = BudgetTables::now();
    Row row = budget.toMap(now);
    // A creation time the budget already carries stays as toMap gives it; otherwise the moment
    // passed to toMap serves here too.
    if (!budget.createdAt) row.set(QStringLiteral("created_at"), customBudgetTimeText(now));
    // A database error leaves the method here, so a row that was not stored is not pushed.
    database->insert(kTable, dirty(row));
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kTable, row);
}

int CustomBudgetDataSource::update(const CustomBudgetEntity& budget) {
    const std::shared_ptr<Database> database = openWithCustomBudgetTable();
    const Row row = budget.toMap(BudgetTables::now());
    const int changed = database->update(kTable, dirty(row), QStringLiteral("id = ? AND deleted_at IS NULL"), {budget.id});
    if (changed > 0) {
        if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kTable, row);
    }
    return changed;
}

int CustomBudgetDataSource::softDelete(const QString& id) {
    const std::shared_ptr<Database> database = openWithCustomBudgetTable();
    const QString now = customBudgetTimeText(BudgetTables::now());
    // One text fills both columns, so deletion and last change agree. The condition on
    // `deleted_at` keeps the first deletion's time when the call is repeated.
    const int changed = database->execute(
        QStringLiteral("UPDATE custom_budgets SET deleted_at = ?, updated_at = ?, is_dirty = 1 WHERE id = ? AND deleted_at IS NULL"),
        {now, now, id});
    // Not tied to the count as in update: a second call for the same id returns 0 and still hands
    // the delete over.
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushDelete(kTable, id, id);
    return changed;
}

}  // namespace quillet
