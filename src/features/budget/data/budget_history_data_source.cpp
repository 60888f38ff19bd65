#include "features/budget/data/budget_history_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/calendar.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {

const QString kBudgetHistoryDataSourceTable = QStringLiteral("budget_history");
const QString kColumns = QStringLiteral("id, budget, start_day, use_last_day_of_month, created_at");

std::shared_ptr<Database> openWithBudgetHistoryTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kBudgetHistoryDataSourceTable);
    return database;
}

std::optional<BudgetHistoryEntity> readRow(const Row& row) {
    try {
        return BudgetHistoryEntity::fromMap(row);
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("BudgetHistory"), QStringLiteral("skipped unreadable row %1: %2")
                                                          .arg(row.value(QStringLiteral("id")).toString(),
                                                               QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

}  // namespace

QList<BudgetHistoryEntity> BudgetHistoryDataSource::getAll() {
    const std::shared_ptr<Database> database = openWithBudgetHistoryTable();
    Statement statement = database->prepare(QStringLiteral("SELECT ") + kColumns +
                                            QStringLiteral(" FROM budget_history WHERE deleted_at IS NULL ORDER BY created_at DESC"));
    QList<BudgetHistoryEntity> rows;
    while (statement.step()) {
        if (std::optional<BudgetHistoryEntity> entry = readRow(statement.row())) rows.append(std::move(*entry));
    }
    return rows;
}

qint64 BudgetHistoryDataSource::save(const BudgetHistoryEntity& entry) {
    const std::shared_ptr<Database> database = openWithBudgetHistoryTable();
    Row row = entry.toMap();
    Row stored = row;
    stored.set(QStringLiteral("updated_at"), BudgetTables::isoText(BudgetTables::now()));
    stored.set(QStringLiteral("is_dirty"), 1);
    const qint64 id = database->insert(kBudgetHistoryDataSourceTable, stored);
    row.set(QStringLiteral("id"), id);
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kBudgetHistoryDataSourceTable, row);
    return id;
}

std::optional<BudgetHistoryEntity> BudgetHistoryDataSource::getBudgetAtDate(const QDate& date) {
    const std::shared_ptr<Database> database = openWithBudgetHistoryTable();
    Statement statement = database->prepare(
        QStringLiteral("SELECT ") + kColumns +
        QStringLiteral(" FROM budget_history WHERE created_at <= ? AND deleted_at IS NULL ORDER BY created_at DESC"));
    statement.bindAll({BudgetTables::isoText(calendar::endOfDay(date))});
    // The newest readable row; an unreadable one is passed over.
    while (statement.step()) {
        if (std::optional<BudgetHistoryEntity> entry = readRow(statement.row())) return entry;
    }
    return std::nullopt;
}

std::optional<BudgetHistoryEntity> BudgetHistoryDataSource::getBudgetForMonth(int year, int month) {
    return getBudgetAtDate(calendar::lastDayOfMonth(QDate(year, month, 1)));
}

}  // namespace quillet
