/*
 * Opens the local database, brings its schema up to date, and runs the category operations and the
 * purge on that connection. The coroutines get it from database(), whose slot runs
 * openAndMigrate(): open or create the file, then migrate it, each step under its own busy retry.
 * Inserts, updates and reorders of categories stamp the time, mark the rows dirty and write them
 * before anything is pushed. What is pushed is then read back from the table, while a deletion
 * passes on the id alone. Without a push target the local write still stands.
 */
#include "data/expense_database.h"

#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "data/database_helper.h"
#include "base/log.h"
#include "base/result.h"
#include "data/default_categories.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "data/schema_migration.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {
// The tables the purge at sign-out empties, in order. Reminder settings and
// the record of one-time migrations are not among them.
const QStringList& userTables() {
    // A table left out of this list keeps its rows after sign-out, so a new table with user data
    // belongs here. Naming one that a given file lacks does no harm, as clearUserData() looks for
    // each table first.
    static const QStringList tables{
        QStringLiteral("expenses"), QStringLiteral("categories"), QStringLiteral("budgets"),
        QStringLiteral("fixed_expenses"), QStringLiteral("budget_history"), QStringLiteral("monthly_budget_history"),
        QStringLiteral("category_budget_history"), QStringLiteral("no_spend_days"), QStringLiteral("user_stats"),
        QStringLiteral("streak_history"), QStringLiteral("gifticons"), QStringLiteral("custom_budgets"),
        QStringLiteral("custom_budget_history"), QStringLiteral("budget_period_settings"), QStringLiteral("incomes"),
        QStringLiteral("income_categories"), QStringLiteral("payment_methods"), QStringLiteral("expense_attachments"),
        QStringLiteral("receipt_images"), QStringLiteral("batch_receipt_queue"), QStringLiteral("analyzed_images"),
        QStringLiteral("sync_meta"), QStringLiteral("sync_table_coverage"), QStringLiteral("pending_deletes"),
        QStringLiteral("ledger_move_journal"), QStringLiteral("income_ledger_move_journal"),
        QStringLiteral("shared_expenses"), QStringLiteral("shared_incomes"), QStringLiteral("shared_categories"),
        QStringLiteral("shared_income_categories"), QStringLiteral("shared_payment_methods"),
        QStringLiteral("shared_budgets"), QStringLiteral("shared_budget_history"),
        QStringLiteral("shared_category_budget_history"), QStringLiteral("shared_custom_budgets"),
        QStringLiteral("shared_custom_budget_history"), QStringLiteral("shared_members"),
        QStringLiteral("shared_groups"), QStringLiteral("shared_sync_meta"), QStringLiteral("shared_pending_deletes"),
        QStringLiteral("shared_expense_attachments")};
    return tables;
}

QString nowLocalIso() {
    return Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch()).toIso8601();
}
}  // namespace

ExpenseDatabase& ExpenseDatabase::instance() {
    static ExpenseDatabase database;
    return database;
}

QCoro::Task<std::shared_ptr<Database>> ExpenseDatabase::database() {
    // Opening and migrating form one opener, so no caller is handed a connection whose schema is
    // still old.
    return _slot.get([this] { return openAndMigrate(); },
                     [](const QString& error) { log::error(u"ExpenseDatabase", QStringLiteral("Init failed: ") + error); });
}

QCoro::Task<std::shared_ptr<Database>> ExpenseDatabase::openAndMigrate() {
    std::shared_ptr<Database> opened;
    // The callbacks are named values and each task is made before its wait:
    // g++ 12 destroys a converted temporary of a co_await expression twice.
    std::function<QCoro::Task<void>()> open = [&opened]() -> QCoro::Task<void> {
        // No upgrade step: an older file opened here is brought forward by the migration alone.
        opened = AppDatabaseConfig::openLocalDatabase(&ExpenseDatabase::createDatabase);
        co_return;
    };
    QCoro::Task<void> opening = AppDatabaseConfig::runWithBusyRetry(std::move(open), QStringLiteral("ExpenseDatabase open"));
    co_await std::move(opening);
    std::function<QCoro::Task<void>()> migrate = [&opened]() -> QCoro::Task<void> {
        // The connection is set by now, because a failed open throws at the wait above. A busy
        // error here repeats the migration on the same connection without opening the file again,
        // so its steps have to bear a second run.
        SchemaMigration::run(*opened);
        co_return;
    };
    QCoro::Task<void> migrating =
        AppDatabaseConfig::runWithBusyRetry(std::move(migrate), QStringLiteral("ExpenseDatabase schema migration"));
    co_await std::move(migrating);
    co_return opened;
}

void ExpenseDatabase::createDatabase(Database& database, int) {
    using namespace ExpenseSchema;
    // A file that reads version 0 but already holds the ledger (its version
    // was lost) is brought forward by the migration; seeding it again would
    // collide with its own rows.
    if (database.tableExists(QStringLiteral("categories")) || database.tableExists(QStringLiteral("expenses"))) {
        log::warning(u"ExpenseDatabase", QStringLiteral("Database without a version already holds the ledger; migrating it in place"));
        return;
    }
    create(database, categories());
    create(database, expenses());
    create(database, receiptImages());
    create(database, notificationSettings());
    // Fills the table created on the line above, so it cannot move ahead of it.
    SchemaMigration::seedNotificationSettings(database);
    for (const auto* table : {&noSpendDays(), &userStats(), &streakHistory(), &fixedExpenses(), &batchReceiptQueue(),
                              &analyzedImages(), &budgets(), &monthlyBudgetHistory(), &gifticons(), &customBudgets(),
                              &customBudgetHistory()})
        create(database, *table);
    insertCategoriesForLanguage(database, DefaultCategories::detectLanguageCode());
}

void ExpenseDatabase::addColumnIfNotExists(Database& database, const QString& table, const QString& column,
                                           const QString& definition) {
    try {
        DatabaseHelper::addColumnIfNotExists(database, table, column, definition);
    } catch (...) {
        // The retry around the migration sees just what is thrown. A busy error swallowed here
        // would let the migration finish with the column still missing.
        if (AppDatabaseConfig::isSqliteBusy(std::current_exception())) throw;
    }
}

void ExpenseDatabase::insertCategoriesForLanguage(Database& database, const QString& languageCode) {
    for (const auto& category : DefaultCategories::expenseCategories(languageCode)) {
        // The icon name is stored in the column called emoji. The flag becomes a number: 1 for
        // "other", 0 for the remaining seeds.
        database.insert(QStringLiteral("categories"), Row{{QStringLiteral("id"), category.id},
                                                          {QStringLiteral("name"), category.name},
                                                          {QStringLiteral("emoji"), category.iconName},
                                                          {QStringLiteral("sortOrder"), category.sortOrder},
                                                          {QStringLiteral("isDefault"), category.isDefault ? 1 : 0}});
    }
}

void ExpenseDatabase::insertIncomeCategoriesForLanguage(Database& database, const QString& languageCode) {
    ExpenseSchema::create(database, ExpenseSchema::incomeCategories());
    for (const auto& category : DefaultCategories::incomeCategories(languageCode)) {
        // Seeds start with is_dirty 0, so unlike an edited category they do not wait for the next
        // sync, and cloud_id repeats the local id. Ignoring conflicts lets this run again on a
        // table that still holds some of them.
        database.insert(QStringLiteral("income_categories"),
                        Row{{QStringLiteral("id"), category.id},
                            {QStringLiteral("name"), category.name},
                            {QStringLiteral("icon_name"), category.iconName},
                            {QStringLiteral("sort_order"), category.sortOrder},
                            {QStringLiteral("is_seed"), 1},
                            {QStringLiteral("cloud_id"), category.id},
                            {QStringLiteral("is_dirty"), 0}},
                        Database::ConflictAction::Ignore);
    }
}

QCoro::Task<void> ExpenseDatabase::clearUserData() {
    auto db = co_await database();
    // The existing tables are gathered before the transaction because a DELETE on a missing table
    // would throw and roll back the whole purge.
    QStringList present;
    for (const auto& table : userTables()) {
        try {
            if (db->tableExists(table)) present << table;
        } catch (...) {
            log::warning(u"ExpenseDatabase", QStringLiteral("clearUserData: sqlite_master check failed for ") + table +
                                                 QStringLiteral(": ") + describeException(std::current_exception()));
        }
    }
    try {
        // If one DELETE fails, the tables already emptied get their rows back, so the purge takes
        // effect as a whole or not at all.
        db->transaction([&] {
            // The names come from the fixed list above.
            for (const auto& table : present) db->exec(QStringLiteral("DELETE FROM ") + table);
        });
    } catch (...) {
        log::error(u"ExpenseDatabase", QStringLiteral("clearUserData transaction failed → rolled back: ") +
                                           describeException(std::current_exception()));
        // Passed on so that the caller learns the data is still there. The reseed below is not
        // reached, and no success is logged.
        throw;
    }
    // The first number counts tables, not rows: 38/41 means that three listed tables were absent
    // or could not be checked.
    log::info(u"ExpenseDatabase", QStringLiteral("User data cleared (") + QString::number(present.size()) +
                                      QLatin1Char('/') + QString::number(userTables().size()) +
                                      QStringLiteral(" tables)"));
    // The deletion is committed by now, so a failed reseed is just logged; throwing would report a
    // finished purge as failed.
    try {
        insertIncomeCategoriesForLanguage(*db, DefaultCategories::detectLanguageCode());
    } catch (...) {
        log::warning(u"ExpenseDatabase", QStringLiteral("income category reseed failed (무시): ") +
                                             describeException(std::current_exception()));
    }
}

QCoro::Task<QList<Expense>> ExpenseDatabase::getActiveExpenses() {
    auto db = co_await database();
    QList<Expense> expenses;
    // The rows are converted while the statement steps through them. One that cannot be converted
    // ends the read with its exception, so the caller gets no partial list.
    auto statement = db->prepare(QStringLiteral("SELECT * FROM expenses WHERE deleted_at IS NULL ORDER BY date DESC"));
    while (statement.step()) expenses.append(Expense::fromMap(statement.row()));
    co_return expenses;
}

QCoro::Task<QList<Category>> ExpenseDatabase::getAllCategories() {
    auto db = co_await database();
    QList<Category> categories;
    for (const auto& row : db->query(QStringLiteral("SELECT * FROM categories ORDER BY sortOrder ASC")))
        categories.append(Category::fromMap(row));
    co_return categories;
}

QCoro::Task<std::optional<Category>> ExpenseDatabase::getCategoryById(QString id) {
    auto db = co_await database();
    const auto row = db->queryFirst(QStringLiteral("SELECT * FROM categories WHERE id = ? LIMIT 1"), {id});
    if (!row) co_return std::nullopt;
    co_return Category::fromMap(*row);
}

QCoro::Task<qint64> ExpenseDatabase::insertCategory(Category category) {
    auto db = co_await database();
    // "other" sits at 999 and is left out, since counting it would place a new category behind it
    // at 1000. With the seeds at 0 to 5 the new one gets 6; with no row but "other" the maximum is
    // NULL and it gets 1.
    const QVariant maxOrder = db->queryValue(
        QStringLiteral("SELECT MAX(sortOrder) as maxOrder FROM categories WHERE id != ?"), {QStringLiteral("other")});
    const QString now = nowLocalIso();
    category.updatedAt = now;
    Row row = category.toMap();
    // Set after toMap(), so the order, creation time and dirty flag replace whatever the given
    // category carried. Both time stamps come from one reading of the clock and are equal on a new
    // row.
    row.set(QStringLiteral("sortOrder"), maxOrder.isValid() ? maxOrder.toLongLong() + 1 : 1);
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("is_dirty"), 1);
    const qint64 rowId = db->insert(QStringLiteral("categories"), row);
    pushStoredCategory(*db, category.id);
    co_return rowId;
}

QCoro::Task<int> ExpenseDatabase::updateCategory(Category category) {
    auto db = co_await database();
    category.updatedAt = nowLocalIso();
    Row row = category.toMap();
    row.set(QStringLiteral("is_dirty"), 1);
    const int changed = db->update(QStringLiteral("categories"), row, QStringLiteral("id = ?"), {category.id});
    // An unknown id changes no row: the caller gets 0 and nothing is pushed.
    if (changed > 0) pushStoredCategory(*db, category.id);
    co_return changed;
}

QCoro::Task<int> ExpenseDatabase::deleteCategory(QString id) {
    // Returns before the database and the push target are touched, so "other" is deleted neither
    // here nor on the backend.
    if (id == QStringLiteral("other")) co_return 0;
    auto db = co_await database();
    const int deleted = db->execute(QStringLiteral("DELETE FROM categories WHERE id = ?"), {id});
    // Pushed even when nothing was deleted here: the row may live on the
    // backend only, and while the session is off the deletion is queued.
    if (_pushTarget) _pushTarget->pushDelete(QStringLiteral("categories"), id, std::nullopt);
    co_return deleted;
}

QCoro::Task<void> ExpenseDatabase::reorderCategories(QList<Category> categories) {
    auto db = co_await database();
    const QString now = nowLocalIso();
    // One transaction keeps the order consistent: a failure midway leaves the former positions
    // instead of a mix of old and new ones.
    db->transaction([&] {
        auto statement = db->prepare(
            QStringLiteral("UPDATE categories SET sortOrder = ?, updated_at = ?, is_dirty = 1 WHERE id = ?"));
        for (int i = 0; i < categories.size(); ++i) {
            const auto& category = categories[i];
            statement.reset();
            // The index still counts "other" where it stands in the list: food, other, cafe become
            // 0, 999 and 2. The gap does not matter, as the values just have to rise. An id that
            // is no longer stored matches no row and is passed over.
            statement.bindAll({category.id == QStringLiteral("other") ? 999 : i, now, category.id});
            statement.execute();
        }
    });
    // Without an active session the rows stay dirty for the next sync.
    if (!_pushTarget || !_pushTarget->isPushSessionActive()) co_return;
    // Read after the commit, so the push carries the new positions. This sends the whole table,
    // including categories that were not in the given list.
    for (const auto& row : db->query(QStringLiteral("SELECT * FROM categories ORDER BY sortOrder ASC")))
        _pushTarget->pushRow(QStringLiteral("categories"), row);
}

// Call it after the write, since it sends what the table holds at that moment. If the row is gone,
// nothing is pushed.
void ExpenseDatabase::pushStoredCategory(Database& db, const QString& id) {
    if (!_pushTarget) return;
    // The stored row, so the push carries what the dirty push would send.
    const auto row = db.queryFirst(QStringLiteral("SELECT * FROM categories WHERE id = ? LIMIT 1"), {id});
    if (row) _pushTarget->pushRow(QStringLiteral("categories"), *row);
}

}  // namespace quillet
