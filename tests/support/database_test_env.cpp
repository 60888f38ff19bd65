/*
 * Gives database tests a fresh start and a way to compare schemas. The database singletons and the
 * settings changed here outlive a single test, so the environment resets them both when it is
 * built and when it goes. Its constructor also sets the busy timeout, so the helper that makes
 * held locks fail at once has to be called after it. The schema dump stands apart: it only runs
 * queries on the connection it is given and turns the answers into text.
 */
#include "support/database_test_env.h"
#include "support/held_locks.h"

#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "data/expense_database.h"
#include "models/expense_image_path_helper.h"
#include "platform/paths/app_paths.h"
#include "support/log_capture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillet::test {

void expectFailedOpening() {
    LogCapture logs;
    auto probe = startTask(ExpenseDatabase::instance().database());
    // Ten rounds of events, with no waiting between them, are all the opening gets. If it is still
    // running then, the fatal check below leaves this helper, since the probe's error would not be
    // filled in yet.
    for (int i = 0; i < 10 && !probe->done; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(probe->done);
    EXPECT_TRUE(probe->error);
    EXPECT_EQ(logs.count(QStringLiteral("[ExpenseDatabase] Init failed: ")), 1);
    EXPECT_EQ(ExpenseDatabase::instance().openDatabase(), nullptr);
}

DatabaseTestEnv::DatabaseTestEnv() {
    AppPaths::setApplicationSupportFolderOverride(_dir.path());
    AppDatabaseConfig::setBusyTimeoutMs(AppDatabaseConfig::kDefaultBusyTimeoutMs);
    ExpenseImagePathHelper::init();
    restart();
}

// Connections are forgotten first, while the folder override still holds. The folder object is a
// member, so it is destroyed only after this body has run.
DatabaseTestEnv::~DatabaseTestEnv() {
    restart();
    AppDatabaseConfig::setBusyTimeoutMs(AppDatabaseConfig::kDefaultBusyTimeoutMs);
    AppDatabaseConfig::setBusyOutcomeReporter({});
    ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
    AppPaths::setApplicationSupportFolderOverride({});
}

BusyRetriesOn::BusyRetriesOn(Clock& clock) { AppDatabaseConfig::setBusyRetryClock(&clock); }

// Sets no clock at all rather than the one set before, so two of these must not overlap.
BusyRetriesOn::~BusyRetriesOn() { AppDatabaseConfig::setBusyRetryClock(nullptr); }

void failHeldLocksAtOnce() {
    AppDatabaseConfig::setBusyTimeoutMs(0);
    if (const std::shared_ptr<Database> open = ExpenseDatabase::instance().openDatabase())
        open->exec(QStringLiteral("PRAGMA busy_timeout = 0"));
}

QString DatabaseTestEnv::databasePath() const { return _dir.file(QStringLiteral("expense_database.db")); }

// Leaves the folder and the busy timeout as they are, so the next opening finds the same file
// under the same settings.
void DatabaseTestEnv::restart() {
    ExpenseDatabase::instance().reset();
    DatabaseHelper::instance().reset();
    DatabaseFactory::instance().forgetAll();
    AppDatabaseConfig::resetReportedBusyOutcomes();
}

namespace {
// Makes each run of white space, line breaks included, one space, so "CREATE INDEX i\n  ON t (a)"
// and its one-line form compare equal. Letter case is kept.
QString normalisedSql(QString sql) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return sql.replace(blanks, QStringLiteral(" ")).trimmed();
}
}  // namespace

// A column "n TEXT NOT NULL DEFAULT 0" of table t becomes "  column n TEXT not-null default=0"
// below the line "table t".
QString schemaDump(Database& database, bool sortColumns) {
    QStringList lines;
    // The name filter leaves out SQLite's own tables, such as sqlite_sequence, which appears once
    // a table uses AUTOINCREMENT.
    const auto tables = database.query(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const auto& table : tables) {
        const QString name = table.value(QStringLiteral("name")).toString();
        const bool autoincrement =
            table.value(QStringLiteral("sql")).toString().contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
        lines << QStringLiteral("table ") + name + (autoincrement ? QStringLiteral(" autoincrement") : QString());
        QStringList columns;
        for (const auto& column : database.query(QStringLiteral("SELECT * FROM pragma_table_info(?)"), {name})) {
            QString line = QStringLiteral("  column ") + column.value(QStringLiteral("name")).toString() +
                           QLatin1Char(' ') + column.value(QStringLiteral("type")).toString();
            if (column.value(QStringLiteral("notnull")).toLongLong()) line += QStringLiteral(" not-null");
            if (!column.isNull(QStringLiteral("dflt_value")))
                line += QStringLiteral(" default=") + column.value(QStringLiteral("dflt_value")).toString();
            // The value is the column's place in the primary key, counted from 1, and 0 outside
            // it. Only membership is written: a key (a, b) gives 1 and 2, but both lines just say
            // pk.
            if (const auto pk = column.value(QStringLiteral("pk")).toLongLong()) line += QStringLiteral(" pk");
            columns << line;
        }
        if (sortColumns) std::sort(columns.begin(), columns.end());
        lines << columns;
        for (const auto& key : database.query(QStringLiteral("SELECT * FROM pragma_foreign_key_list(?)"), {name}))
            lines << QStringLiteral("  foreign-key ") + key.value(QStringLiteral("from")).toString() +
                         QStringLiteral(" -> ") + key.value(QStringLiteral("table")).toString() + QLatin1Char('(') +
                         key.value(QStringLiteral("to")).toString() + QStringLiteral(") on-delete ") +
                         key.value(QStringLiteral("on_delete")).toString();
        QStringList uniques;
        // Origin 'u' picks the indexes SQLite made for UNIQUE constraints, not those from CREATE
        // INDEX or the primary key.
        for (const auto& index : database.query(
                 QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'u' ORDER BY name"), {name})) {
            QStringList indexColumns;
            for (const auto& part : database.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                                                   {index.value(QStringLiteral("name"))}))
                indexColumns << part.value(QStringLiteral("name")).toString();
            uniques << QStringLiteral("  unique (") + indexColumns.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        // The query orders by automatic index names, which are numbered as the constraints were
        // declared. Sorting the finished lines makes that order irrelevant.
        std::sort(uniques.begin(), uniques.end());
        lines << uniques;
    }
    // Automatic indexes have no SQL text, so the UNIQUE ones listed above do not appear a second
    // time.
    for (const auto& index : database.query(QStringLiteral(
             "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
        lines << QStringLiteral("index ") + normalisedSql(index.value(QStringLiteral("sql")).toString());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace quillet::test
