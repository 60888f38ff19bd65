#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "data/schema_migration.h"
#include "legacy_fixtures.h"
#include "support/database_test_env.h"
#include "support/statement_log.h"
#include "support/held_locks.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// The file as the next start finds it, with every statement and commit of
// the migration seen.
struct TracedMigration {
    std::unique_ptr<Database> db;
    int commits = 0;

    explicit TracedMigration(const QString& path) : db(Database::open(path)) {
        AppDatabaseConfig::configure(*db);
        sqlite3_commit_hook(db->handle(), &TracedMigration::countCommit, this);
    }
    ~TracedMigration() { sqlite3_commit_hook(db->handle(), nullptr, nullptr); }
    static int countCommit(void* self) {
        ++static_cast<TracedMigration*>(self)->commits;
        return 0;
    }
    bool hasIndex(const char* name) {
        return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                              {QString::fromLatin1(name)})
                   .toInt() == 1;
    }
};

QStringList writesAmong(const QStringList& statements) {
    QStringList writes;
    for (const QString& sql : statements)
        for (const char* verb : {"BEGIN", "INSERT", "UPDATE", "DELETE", "CREATE", "ALTER", "DROP", "COMMIT"})
            if (sql.trimmed().startsWith(QLatin1String(verb), Qt::CaseInsensitive)) writes << sql;
    return writes;
}

void startOnce(DatabaseTestEnv& env) {
    awaitTask(ExpenseDatabase::instance().database());
    env.restart();
}

}  // namespace

// A current file costs a few reads: the level, the one-time cleanups and the
// data repairs, none of which finds anything. No guard runs, nothing commits.
TEST(SchemaLevelTest, AStartOnACurrentFileRunsNoGuardAndWritesNothing) {
    DatabaseTestEnv env;
    writeLegacyFile(env.databasePath(), 4);
    startOnce(env);  // migrates and records the level
    startOnce(env);  // the first start's own later changes, if any, are recorded too

    TracedMigration next(env.databasePath());
    StatementLog log(*next.db);
    SchemaMigration::run(*next.db);
    EXPECT_EQ(next.commits, 0);
    EXPECT_TRUE(writesAmong(log.statements()).isEmpty()) << writesAmong(log.statements()).join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(log.statements().size(), 8) << log.statements().join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(log.startingWith(QStringLiteral("PRAGMA schema_version")).size(), 1);  // the level's own
}

// Reading only, a start on a current file does not wait for another
// connection's write.
TEST(SchemaLevelTest, ACurrentFileOpensWhileAnotherConnectionWrites) {
    DatabaseTestEnv env;
    startOnce(env);
    startOnce(env);
    failHeldLocksAtOnce();
    const std::unique_ptr<Database> other = Database::open(env.databasePath());
    other->exec(QStringLiteral("BEGIN IMMEDIATE"));
    other->exec(QStringLiteral("DELETE FROM categories"));
    const auto db = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM categories")).toInt(), 7);
    other->exec(QStringLiteral("ROLLBACK"));
}

// What makes a file not current, each with the index a guard brings back:
// the schema changed since the record (another program), a record from a
// build with other steps, no record at all (a file from before it).
TEST(SchemaLevelTest, AFileThatIsNotCurrentRunsEveryGuardAgain) {
    struct Case {
        const char* name;
        const char* afterDrop;  // run once the index is gone
    };
    const Case cases[] = {
        {"schema changed since the record", ""},
        {"recorded by a build with other steps",
         "UPDATE local_schema_level SET steps = 'new_tables,other_areas#1', "
         "schema_cookie = (SELECT schema_version FROM pragma_schema_version)"},
        {"no record", "DROP TABLE local_schema_level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseTestEnv env;
        startOnce(env);
        {
            TracedMigration file(env.databasePath());
            file.db->exec(QStringLiteral("DROP INDEX idx_expenses_date"));
            if (*c.afterDrop) file.db->exec(QString::fromLatin1(c.afterDrop));
        }
        TracedMigration next(env.databasePath());
        SchemaMigration::run(*next.db);
        EXPECT_TRUE(next.hasIndex("idx_expenses_date"));
        EXPECT_GT(next.commits, 0);
        // Recorded again: the start after it is current.
        TracedMigration after(env.databasePath());
        SchemaMigration::run(*after.db);
        EXPECT_EQ(after.commits, 0);
    }
}

// The level is what decides: the same record with the cookie of today's
// schema skips the guards, so a step added to the list must change it.
TEST(SchemaLevelTest, ARecordOfTheseStepsAndTodaysSchemaSkipsTheGuards) {
    DatabaseTestEnv env;
    startOnce(env);
    {
        TracedMigration file(env.databasePath());
        file.db->exec(QStringLiteral("DROP INDEX idx_expenses_date"));
        file.db->exec(QStringLiteral("UPDATE local_schema_level SET schema_cookie = (SELECT schema_version FROM pragma_schema_version)"));
    }
    TracedMigration next(env.databasePath());
    SchemaMigration::run(*next.db);
    EXPECT_FALSE(next.hasIndex("idx_expenses_date"));
    EXPECT_TRUE(SchemaMigration::level().endsWith(QStringLiteral("#%1").arg(SchemaMigration::kRevision)));
}
