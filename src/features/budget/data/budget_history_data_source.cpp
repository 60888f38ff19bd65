/*
 * Keeps a log of budget changes and answers which amount was in force at a given date. Each
 * operation opens the database through openWithBudgetHistoryTable, so the table is ensured before
 * any statement is prepared. getAll and getBudgetAtDate walk live rows from newest to oldest and
 * decode them with readHistoryRow, which drops bad rows one at a time; getBudgetForMonth only
 * picks the date. save appends a row and pushes it, leaving earlier rows untouched.
 */
#include "features/budget/data/budget_history_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/calendar.h"
#include "core/time/stored_time_reader.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"
#include "features/budget/domain/budget_entity.h"
#include "models/row_values.h"

namespace quillet {

namespace {

const QString kBudgetHistoryDataSourceTable = QStringLiteral("budget_history");
// readHistoryRow addresses these columns by position, 0 for id to 4 for created_at, so the order
// here and the indexes there must change together.
const QString kColumns = QStringLiteral("id, budget, start_day, use_last_day_of_month, created_at");

std::shared_ptr<Database> openWithBudgetHistoryTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kBudgetHistoryDataSourceTable);
    return database;
}

// One row read by column type, with the rules of BudgetHistoryEntity::fromMap
// (its tests hold both to the same answers): no QVariant row, the creation
// time parsed by the reader of the whole read. None, with a log line, for a
// row fromMap refuses.
std::optional<BudgetHistoryEntity> readHistoryRow(const Statement& row, StoredTimeReader& times) {
    using Type = Statement::ColumnType;
    // Refusals are thrown and caught within this function, so one bad row costs a log line and the
    // caller's loop goes on.
    try {
        BudgetHistoryEntity entity;
        if (row.columnType(0) == Type::Integer) entity.id = row.columnInt64(0);
        // The amount has no sensible default, so a wrong type refuses the row. The start day and
        // the last-day flag do have defaults: 1 and false.
        if (row.columnType(1) != Type::Integer) RowValues::typeError(QStringLiteral("budget"), "an integer");
        entity.budget = row.columnInt64(1);
        entity.startDay = clampStartDay(row.columnType(2) == Type::Integer ? row.columnInt64(2) : 1);
        entity.useLastDayOfMonth = row.columnType(3) == Type::Integer && row.columnInt64(3) == 1;
        const std::optional<Instant> createdAt = row.columnType(4) == Type::Text ? times.read(row.columnUtf8(4)) : std::nullopt;
        // A row without a time cannot be placed in the history, so it is refused as well.
        if (!createdAt) throw RecordFormatError(QStringLiteral("budget_history row without a readable created_at"));
        entity.createdAt = createdAt->toLocal().toDateTime();
        return entity;
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("BudgetHistory"), QStringLiteral("skipped unreadable row %1: %2")
                                                          .arg(row.column(0).toString(), QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

}  // namespace

QList<BudgetHistoryEntity> BudgetHistoryDataSource::getAll() {
    const std::shared_ptr<Database> database = openWithBudgetHistoryTable();
    // Cached: the cycle picker, the calendar and the weekly list read it.
    CachedStatement statement = database->cached(
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM budget_history WHERE deleted_at IS NULL ORDER BY created_at DESC"));
    QList<BudgetHistoryEntity> rows;
    StoredTimeReader times;
    // Newest first matters beyond display: BudgetRepositoryImpl takes the last element as the
    // oldest entry.
    while (statement->step()) {
        if (std::optional<BudgetHistoryEntity> entry = readHistoryRow(*statement, times)) rows.append(std::move(*entry));
    }
    return rows;
}

qint64 BudgetHistoryDataSource::save(const BudgetHistoryEntity& entry) {
    const std::shared_ptr<Database> database = openWithBudgetHistoryTable();
    Row row = entry.toMap();
    // The copy gets the local bookkeeping columns; the original, which is pushed below, carries
    // neither this updated_at nor is_dirty.
    Row stored = row;
    stored.set(QStringLiteral("updated_at"), BudgetTables::isoText(BudgetTables::now()));
    stored.set(QStringLiteral("is_dirty"), 1);
    const qint64 id = database->insert(kBudgetHistoryDataSourceTable, stored);
    // The id is known only once the insert has run, and it must be in the row before the push so
    // that the backend gets the same id as the table.
    row.set(QStringLiteral("id"), id);
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kBudgetHistoryDataSourceTable, row);
    return id;
}

std::optional<BudgetHistoryEntity> BudgetHistoryDataSource::getBudgetAtDate(const QDate& date) {
    const std::shared_ptr<Database> database = openWithBudgetHistoryTable();
    // There is no LIMIT 1 because the newest matching row may be unreadable, and the loop must
    // then be able to step to an older one.
    CachedStatement statement = database->cached(
        QStringLiteral("SELECT ") + kColumns +
        QStringLiteral(" FROM budget_history WHERE created_at <= ? AND deleted_at IS NULL ORDER BY created_at DESC"));
    // The bound is the end of the day, so a change made at 18:00 on 31 March counts for 31 March,
    // while one made at 00:00 on 1 April does not.
    statement->bindAll({BudgetTables::isoText(calendar::endOfDay(date))});
    // The newest readable row; an unreadable one is passed over.
    StoredTimeReader times;
    while (statement->step()) {
        if (std::optional<BudgetHistoryEntity> entry = readHistoryRow(*statement, times)) return entry;
    }
    return std::nullopt;
}

std::optional<BudgetHistoryEntity> BudgetHistoryDataSource::getBudgetForMonth(int year, int month) {
    // The month is judged by its last day: for February 2024 the lookup date is the 29th, so the
    // latest change within the month wins over earlier ones.
    return getBudgetAtDate(calendar::lastDayOfMonth(QDate(year, month, 1)));
}

}  // namespace quillet
