/*
 * Records category budget changes as rows of their own and finds the amount for a day from the
 * newest row dated no later than its end. Each operation waits for the shared connection and
 * ensures the table before its SQL runs. The month query is the day query asked for the month's
 * last day. Dates are compared as text in SQL, so the stored times and the bound must keep one
 * format, which both get from Instant.
 */
#include "features/budget/data/category_budget_history_data_source.h"

#include "core/database/database.h"
#include "data/database_helper.h"
#include "core/database/statement.h"
#include "core/time/instant.h"
#include "data/row_push_target.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kCategoryBudgetHistoryDataSourceTable = QStringLiteral("category_budget_history");

// Files from before the table existed get it on first use, with the sync
// columns that the reads and the save below use.
void ensureTable(Database& database) {
    if (database.tableExists(kCategoryBudgetHistoryDataSourceTable)) return;
    database.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS category_budget_history (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "category_id TEXT NOT NULL, budget_amount INTEGER, created_at TEXT NOT NULL, cloud_id TEXT, "
        "is_dirty INTEGER NOT NULL DEFAULT 0, deleted_at TEXT, source_device TEXT DEFAULT 'mobile', updated_at TEXT)"));
    // Category first and newest date next is also the order getBudgetsAtDate sorts by, before its
    // tie-break on the id.
    database.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_category_budget_history_category_date "
        "ON category_budget_history (category_id, created_at DESC)"));
}

}  // namespace

QCoro::Task<qint64> CategoryBudgetHistoryDataSource::save(CategoryBudgetHistoryEntity entity) {
    const std::shared_ptr<Database> database = co_await DatabaseHelper::instance().database();
    ensureTable(*database);
    Row row = entity.toMap();
    // Dirty until a push of this very version succeeds, so a push lost with
    // the process is sent by the next sync.
    row.set(QStringLiteral("updated_at"),
            Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch()).toIso8601());
    row.set(QStringLiteral("is_dirty"), 1);
    const qint64 id = database->insert(kCategoryBudgetHistoryDataSourceTable, row);
    if (_pushTarget) {
        // The id exists only after the insert. Without a push target this step is skipped and the
        // row waits in the table as dirty.
        row.set(QStringLiteral("id"), id);
        _pushTarget->pushRow(kCategoryBudgetHistoryDataSourceTable, row);
    }
    co_return id;
}

namespace {

QCoro::Task<std::shared_ptr<Database>> openWithCategoryBudgetHistoryTable() {
    std::shared_ptr<Database> database = co_await DatabaseHelper::instance().database();
    ensureTable(*database);
    co_return database;
}

}  // namespace

QCoro::Task<QMap<QString, std::optional<qint64>>> CategoryBudgetHistoryDataSource::getBudgetsAtDate(QDate date) {
    // Declared before the cached statement, so this reference to the connection is released after
    // the statement.
    const std::shared_ptr<Database> database = co_await openWithCategoryBudgetHistoryTable();
    // The last millisecond of the day, compared with <=: for 5 March a change made at 18:00 that
    // day counts, one made at 00:00 on 6 March does not.
    const QString endOfDay = Instant::fromDateTime(QDateTime(date, QTime(23, 59, 59, 999))).toIso8601();
    // Newest first per category, so the first row met decides. Cached: both
    // months' reviews ask on every save and month step.
    CachedStatement statement = database->cached(QStringLiteral(
        "SELECT category_id, budget_amount FROM category_budget_history WHERE created_at <= ? AND deleted_at IS NULL "
        "ORDER BY category_id, created_at DESC, id DESC"));
    statement->bindAll({endOfDay});
    QMap<QString, std::optional<qint64>> budgets;
    while (statement->step()) {
        const QString categoryId = statement->columnText(0);
        // With 300 set on 10 March and 200 on 1 March, the first row gives 300 and the second is
        // skipped here. The test asks for the key, not for an amount, so a cleared budget also
        // keeps older amounts from coming back.
        if (budgets.contains(categoryId)) continue;
        // A NULL amount becomes an entry without a value. A category with no row up to that day
        // has no entry, so callers can tell cleared from never set.
        budgets.insert(categoryId, statement->columnIsNull(1) ? std::nullopt : std::optional<qint64>(statement->columnInt64(1)));
    }
    co_return budgets;
}

QCoro::Task<QMap<QString, std::optional<qint64>>> CategoryBudgetHistoryDataSource::getBudgetsForMonth(int year, int month) {
    // The first day serves only to get the month's length: for February 2024 it is 29, so the
    // question goes to 29 February.
    const QDate first(year, month, 1);
    co_return co_await getBudgetsAtDate(QDate(year, month, first.daysInMonth()));
}

QCoro::Task<bool> CategoryBudgetHistoryDataSource::hasAnyHistory() {
    const std::shared_ptr<Database> database = co_await openWithCategoryBudgetHistoryTable();
    const QVariant count =
        database->queryValue(QStringLiteral("SELECT COUNT(*) FROM category_budget_history WHERE deleted_at IS NULL"));
    co_return count.toLongLong() > 0;
}

QCoro::Task<std::optional<QDateTime>> CategoryBudgetHistoryDataSource::getOldestHistoryDate() {
    const std::shared_ptr<Database> database = co_await openWithCategoryBudgetHistoryTable();
    const QVariant oldest =
        database->queryValue(QStringLiteral("SELECT MIN(created_at) FROM category_budget_history WHERE deleted_at IS NULL"));
    // MIN over no rows still returns one row holding NULL, so an empty history shows up as a null
    // value and not as a missing result.
    if (!oldest.isValid() || oldest.isNull()) co_return std::nullopt;
    const std::optional<Instant> parsed = Instant::parse(oldest.toString());
    if (!parsed) co_return std::nullopt;
    co_return parsed->toDateTime();
}

QCoro::Task<int> CategoryBudgetHistoryDataSource::updateAllDatesTo(QDateTime date) {
    const std::shared_ptr<Database> database = co_await openWithCategoryBudgetHistoryTable();
    // Each row gets the same time. Days that end before it then find no budgets, and from that day
    // on the live row with the highest id decides for its category.
    co_return database->execute(QStringLiteral("UPDATE category_budget_history SET created_at = ?"),
                                {Instant::fromDateTime(date).toIso8601()});
}

}  // namespace quillet
