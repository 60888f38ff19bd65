/*
 * Checks the cache of prepared statements behind the connection's calls by counting the statements
 * SQLite itself holds and by reading results back. A statement is found again by its SQL text, so
 * the tests repeat one text to reuse a statement and vary the text to fill the cache. They also
 * cover what reuse could spoil: old bindings, a statement still being stepped, a changed schema
 * and a failed run.
 */
#include "core/database/database.h"
#include "core/database/database_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace quillet;

namespace {
// Statements the connection holds, kept ones and ones in use alike.
int preparedStatements(const Database& db) {
    // SQLite walks its own list, where a null statement asks for the first, so the count does not
    // rely on the cache's bookkeeping.
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) ++count;
    return count;
}

std::unique_ptr<Database> withTable() {
    auto db = Database::open(QStringLiteral(":memory:"));
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    return db;
}
}  // namespace

TEST(StatementCacheTest, RepeatedTextCompilesOnceAndStartsFromClearBindings) {
    auto db = withTable();
    for (int i = 0; i < 100; ++i)
        db->execute(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"), {QString::number(i), QStringLiteral("x")});
    // The CREATE TABLE run by the helper is not among them: its statement was not kept.
    EXPECT_EQ(preparedStatements(*db), 1);
    // A shorter value list leaves the last parameter NULL, not the previous row's value.
    db->execute(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"), {QStringLiteral("last")});
    EXPECT_TRUE(db->queryFirst(QStringLiteral("SELECT b FROM t WHERE a = 'last'"))->isNull(QStringLiteral("b")));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 101);
}

TEST(StatementCacheTest, SameTextInUseTwiceGetsTwoStatements) {
    auto db = withTable();
    for (int i = 0; i < 3; ++i) db->execute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {QString::number(i)});
    const QString sql = QStringLiteral("SELECT a FROM t WHERE id >= ? ORDER BY id");
    auto outer = db->cached(sql);
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    outer->bind(1, 1);
    QStringList seen;
    while (outer->step()) {
        // The inner read of the same text must not disturb the outer one.
        seen << outer->columnText(0) + QLatin1Char('/') + QString::number(db->query(sql, {2}).size());
    }
    // The outer read gives the texts 0, 1 and 2 of ids 1 to 3. The inner one finds ids 2 and 3
    // each time, hence the 2 after each slash. With a shared statement the inner run would rebind
    // and rewind the outer one.
    EXPECT_EQ(seen, (QStringList{"0/2", "1/2", "2/2"}));
}

TEST(StatementCacheTest, KeptStatementsFollowSchemaChanges) {
    test::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/cache.db");
    auto db = Database::open(path);
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT)"));
    db->execute(QStringLiteral("INSERT INTO t (a) VALUES ('one')"));
    const QString all = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(db->queryFirst(all)->columns(), (QStringList{"id", "a"}));

    db->exec(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'new'"));
    // The star was expanded when the statement was first compiled, so the kept one has to be
    // compiled again, and the column names must be taken after that.
    EXPECT_EQ(db->queryFirst(all)->columns(), (QStringList{"id", "a", "b"}));

    // A change made through another connection to the same file.
    auto other = Database::open(path);
    other->exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (key TEXT, value INTEGER); INSERT INTO t VALUES ('k', 7)"));
    const auto row = db->queryFirst(all);
    EXPECT_EQ(row->columns(), (QStringList{"key", "value"}));
    EXPECT_EQ(row->value(QStringLiteral("value")).toInt(), 7);

    other->exec(QStringLiteral("DROP TABLE t"));
    EXPECT_THROW(db->queryFirst(all), DatabaseError);
}

TEST(StatementCacheTest, FailuresLeaveTheCacheUsable) {
    auto db = withTable();
    db->exec(QStringLiteral("CREATE UNIQUE INDEX t_a ON t (a)"));
    const QString insert = QStringLiteral("INSERT INTO t (a) VALUES (?)");
    db->execute(insert, {QStringLiteral("x")});
    // The same kept statement fails here and is run again below, so a failure must leave it reset
    // and ready for new values.
    EXPECT_THROW(db->execute(insert, {QStringLiteral("x")}), DatabaseError);
    db->execute(insert, {QStringLiteral("y")});
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO nowhere VALUES (1)")), DatabaseError);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
}

TEST(StatementCacheTest, KeepsABoundedNumberAndLetsLeasesOutliveTheConnection) {
    auto db = withTable();
    // Each number makes a new text, so twenty more statements are compiled than the cache may
    // keep.
    for (int i = 0; i < StatementCache::kCapacity + 20; ++i)
        db->queryValue(QStringLiteral("SELECT ") + QString::number(i));
    EXPECT_EQ(preparedStatements(*db), StatementCache::kCapacity);

    auto lease = db->cached(QStringLiteral("SELECT a FROM t"));
    db.reset();
    EXPECT_TRUE(lease->isPrepared());  // finalised when the lease ends, after the connection
}
