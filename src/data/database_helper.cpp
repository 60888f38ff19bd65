/*
 * Opens the local database through a connection slot, lays down the tables of a new file and adds
 * the columns an older file lacks. database() gives the slot an opener, which passes onCreate and
 * onUpgrade on as the steps for a new or an older file. ensureRequiredColumns() takes its
 * connection from database() and adds what is still missing, whatever version the file states.
 * Both hand their work to the busy retry as a callback, so each callback has to bear a second run
 * from its start.
 */
#include "data/database_helper.h"

#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "data/default_categories.h"
#include "data/expense_database.h"
#include "data/expense_schema.h"

namespace quillet {

DatabaseHelper& DatabaseHelper::instance() {
    static DatabaseHelper helper;
    return helper;
}

QCoro::Task<std::shared_ptr<Database>> DatabaseHelper::database() {
    return _slot.get([]() -> QCoro::Task<std::shared_ptr<Database>> {
        std::shared_ptr<Database> opened;
        // A named callback and a task made before the wait: g++ 12 destroys
        // a converted temporary of a co_await expression twice.
        std::function<QCoro::Task<void>()> open = [&opened]() -> QCoro::Task<void> {
            // Writes into the local of the enclosing coroutine, which is suspended at the wait
            // below and so keeps the variable alive. A repeated attempt simply assigns again.
            opened = AppDatabaseConfig::openLocalDatabase(&DatabaseHelper::onCreate, &DatabaseHelper::onUpgrade);
            co_return;
        };
        QCoro::Task<void> opening = AppDatabaseConfig::runWithBusyRetry(std::move(open), QStringLiteral("DatabaseHelper open"));
        co_await std::move(opening);
        co_return opened;
    });
}

// The tables must exist by now: a missing one lists no columns, so ALTER TABLE would run, fail and
// end the pass.
QCoro::Task<void> DatabaseHelper::ensureRequiredColumns() {
    // Named first, as in database() above.
    std::function<QCoro::Task<void>()> addMissing = [this]() -> QCoro::Task<void> {
        auto db = co_await database();
        struct Required {
            const char* table;
            const char* column;
            const char* definition;
        };
        // SQLite adds a NOT NULL column only with a default that is not null, and that default
        // also fills the rows already stored. An old budget thus gets start_day 1 and
        // use_last_day_of_month 0.
        static const Required required[] = {
            {"expenses", "is_early_payoff", "INTEGER NOT NULL DEFAULT 0"},
            {"expenses", "is_excluded_from_budget", "INTEGER NOT NULL DEFAULT 0"},
            {"fixed_expenses", "is_excluded_from_budget", "INTEGER NOT NULL DEFAULT 0"},
            {"budgets", "start_day", "INTEGER NOT NULL DEFAULT 1"},
            {"budgets", "use_last_day_of_month", "INTEGER NOT NULL DEFAULT 0"},
            {"budget_history", "start_day", "INTEGER NOT NULL DEFAULT 1"},
            {"budget_history", "use_last_day_of_month", "INTEGER NOT NULL DEFAULT 0"},
        };
        // After a busy error the list starts again from the top; columns an earlier attempt added
        // are found and skipped.
        for (const auto& column : required)
            addColumnIfNotExists(*db, QString::fromLatin1(column.table), QString::fromLatin1(column.column),
                                 QString::fromLatin1(column.definition));
    };
    QCoro::Task<void> adding =
        AppDatabaseConfig::runWithBusyRetry(std::move(addMissing), QStringLiteral("DatabaseHelper required columns migration"));
    co_await std::move(adding);
}

void DatabaseHelper::onCreate(Database& database, int) {
    using namespace ExpenseSchema;
    // Version 0 with the ledger inside: the version was lost, the rows were
    // not; the migration at every start brings the file forward.
    if (database.tableExists(QStringLiteral("categories")) || database.tableExists(QStringLiteral("expenses"))) return;
    for (const auto* table : {&categories(), &expenses(), &budgets(), &monthlyBudgetHistory(),
                              &noSpendDaysWithSavedDefault(), &userStats(), &streakHistory(), &fixedExpenses(),
                              &gifticons()})
        create(database, *table);
    // Needs the categories table from the loop above. The names are stored in the language the
    // machine has at this moment; a later change of locale does not rename them.
    ExpenseDatabase::insertCategoriesForLanguage(database, DefaultCategories::detectLanguageCode());
}

// The steps add up, so they are separate tests and not an else chain. A file of version 1 gets all
// of them, version 2 starts with the budget flags, and versions 3 and 4 get just the gifticons
// table.
void DatabaseHelper::onUpgrade(Database& database, int oldVersion, int) {
    const QString flagColumn = QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    if (oldVersion < 2) addColumnIfNotExists(database, QStringLiteral("expenses"), QStringLiteral("is_early_payoff"), flagColumn);
    if (oldVersion < 3) {
        addColumnIfNotExists(database, QStringLiteral("expenses"), QStringLiteral("is_excluded_from_budget"), flagColumn);
        addColumnIfNotExists(database, QStringLiteral("fixed_expenses"), QStringLiteral("is_excluded_from_budget"),
                             flagColumn);
    }
    if (oldVersion < 5) ExpenseSchema::create(database, ExpenseSchema::gifticonsWithoutCrops());
}

void DatabaseHelper::addColumnIfNotExists(Database& database, const QString& table, const QString& column,
                                          const QString& definition) {
    // SQL parameters cannot stand for table or column names, so these are joined into the
    // statement and checked first. The definition is joined in unchecked and must be a constant of
    // the code.
    Database::requireIdentifier(table);
    Database::requireIdentifier(column);
    if (database.columnNames(table).contains(column)) return;
    database.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ') +
                  definition);
}

}  // namespace quillet
