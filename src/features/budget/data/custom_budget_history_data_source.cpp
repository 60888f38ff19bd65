/*
 * Keeps the dated versions of custom budgets, each a row that says from when its settings apply.
 * Reading gives one budget's versions in the order they take effect, and saving adds a new
 * version. Deleting works on a whole budget: it lists the live rows, marks them deleted in one
 * statement, then tells the push target about each listed row in the way its cloud id calls for.
 */
#include "features/budget/data/custom_budget_history_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"
#include "features/budget/domain/custom_budget_entity.h"

namespace quillet {

namespace {

const QString kCustomBudgetHistoryDataSourceTable = QStringLiteral("custom_budget_history");
const QString kCustomBudgetHistoryDataSourceColumns =
    QStringLiteral("id, custom_budget_id, amount, category_ids, rollover_enabled, effective_from, created_at");

std::shared_ptr<Database> openWithCustomBudgetHistoryTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kCustomBudgetHistoryDataSourceTable);
    return database;
}

}  // namespace

QList<CustomBudgetHistoryEntity> CustomBudgetHistoryDataSource::getHistoryForBudget(const QString& budgetId) {
    const std::shared_ptr<Database> database = openWithCustomBudgetHistoryTable();
    QList<CustomBudgetHistoryEntity> rows;
    // The three sort keys make the order definite: of two versions effective from 1 May, the one
    // created later comes last, and the id settles equal creation times.
    for (const Row& row : database->query(QStringLiteral("SELECT ") + kCustomBudgetHistoryDataSourceColumns +
                                              QStringLiteral(" FROM custom_budget_history WHERE custom_budget_id = ? AND deleted_at IS NULL "
                                                             "ORDER BY effective_from ASC, created_at ASC, id ASC"),
                                          {budgetId})) {
        try {
            rows.append(CustomBudgetHistoryEntity::fromMap(row));
        } catch (const std::exception& error) {
            log::warning(QStringLiteral("CustomBudgetHistory"), QStringLiteral("skipped unreadable row %1: %2")
                                                                    .arg(row.value(QStringLiteral("id")).toString(),
                                                                         QString::fromUtf8(error.what())));
        }
    }
    return rows;
}

qint64 CustomBudgetHistoryDataSource::save(const CustomBudgetHistoryEntity& entry) {
    const std::shared_ptr<Database> database = openWithCustomBudgetHistoryTable();
    const QDateTime now = BudgetTables::now();
    Row row = entry.toMap(now);
    // The table assigns the id. An entry that was read earlier could bring its old id along, and
    // the insert must make a new row, not meet the existing one.
    row.remove(QStringLiteral("id"));
    // Stamped with the same moment that toMap received, so the times in a new row agree.
    row.set(QStringLiteral("updated_at"), customBudgetTimeText(now));
    return BudgetTables::insertDirtyAndPush(*database, kCustomBudgetHistoryDataSourceTable, row);
}

int CustomBudgetHistoryDataSource::softDeleteAllForBudget(const QString& budgetId) {
    const std::shared_ptr<Database> database = openWithCustomBudgetHistoryTable();
    // Must run before the update: afterwards these rows no longer match `deleted_at IS NULL` and
    // could not be told from rows deleted earlier.
    const QList<Row> live = database->query(
        QStringLiteral("SELECT id, cloud_id FROM custom_budget_history WHERE custom_budget_id = ? AND deleted_at IS NULL"), {budgetId});
    const QString now = customBudgetTimeText(BudgetTables::now());
    const int changed = database->execute(QStringLiteral("UPDATE custom_budget_history SET deleted_at = ?, updated_at = ?, is_dirty = 1 "
                                                         "WHERE custom_budget_id = ? AND deleted_at IS NULL"),
                                          {now, now, budgetId});
    RowPushTarget* target = BudgetTables::pushTarget();
    // The rows are already marked deleted and dirty at this point, so without a target only the
    // handover is left out.
    if (!target) return changed;
    for (const Row& row : live) {
        const QVariant id = row.value(QStringLiteral("id"));
        const QString cloudId = row.value(QStringLiteral("cloud_id")).toString();
        // A NULL cloud id reads as empty text and takes the other path. Of rows 7 with a cloud id
        // and 8 without, 7 is sent as a delete and 8 is read again below.
        if (!cloudId.isEmpty()) {
            target->pushDelete(kCustomBudgetHistoryDataSourceTable, id.toString(), cloudId);
            continue;
        }
        // The row in `live` has just two columns and dates from before the update. This read
        // brings the full row with its `deleted_at` and new `updated_at`, which the push needs to
        // carry the deletion.
        const std::optional<Row> deleted = database->queryFirst(
            QStringLiteral("SELECT ") + kCustomBudgetHistoryDataSourceColumns + QStringLiteral(", cloud_id, deleted_at, updated_at FROM custom_budget_history WHERE id = ?"),
            {id});
        // A row that is no longer in the table by now has nothing to send and is passed over.
        if (deleted) target->pushRow(kCustomBudgetHistoryDataSourceTable, *deleted);
    }
    return changed;
}

}  // namespace quillet
