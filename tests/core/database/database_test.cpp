/*
 * Runs the database wrapper against real SQLite: value binding, nested transactions, name checks,
 * error codes, locking between connections, and the marks that tell whether a table's rows were
 * written. A test with one connection uses an in-memory database, which is private to it, while
 * tests of two connections at work on the same data open one file twice in a temporary folder. The
 * two mark tests run a list of cases on one database, so each case starts from the rows the
 * earlier ones left and their order matters.
 */
#include "core/database/database.h"
#include "core/database/database_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace quillet;

TEST(DatabaseTest, BindsValuesAsSqliteTypesAndReadsThemBack) {
    auto db = Database::open(QStringLiteral(":memory:"));
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, r REAL, i INTEGER, s TEXT, b BLOB, n TEXT)"));
    // The null string is stored as SQL NULL and the bool as the integer 1. The blob starts with a
    // zero byte, so its length is given explicitly; a length found by searching for the terminator
    // would be 0.
    const qint64 id = db->insert(QStringLiteral("t"), Row{{"r", 5.0}, {"i", true}, {"s", QStringLiteral("가")},
                                                         {"b", QByteArray("\0x", 2)}, {"n", QString()}});
    const auto row = db->queryFirst(QStringLiteral("SELECT typeof(r), typeof(i), typeof(n), r, i, s, b, n FROM t WHERE id = ?"), {id});
    // The first three columns hold what SQLite itself says it stored. The reads by name below them
    // check the way back into Qt values.
    EXPECT_EQ(row->values().mid(0, 3), (QVariantList{QStringLiteral("real"), QStringLiteral("integer"), QStringLiteral("null")}));
    EXPECT_EQ(row->value(QStringLiteral("r")).typeId(), QMetaType::Double);
    EXPECT_EQ(row->value(QStringLiteral("i")).toLongLong(), 1);
    EXPECT_EQ(row->value(QStringLiteral("s")).toString(), QStringLiteral("가"));
    EXPECT_EQ(row->value(QStringLiteral("b")).toByteArray(), QByteArray("\0x", 2));
    EXPECT_TRUE(row->isNull(QStringLiteral("n")));
    EXPECT_EQ(db->update(QStringLiteral("t"), Row{{"s", "b"}}, QStringLiteral("id = ?"), {id}), 1);
}

TEST(DatabaseTest, TransactionsAreAllOrNothingAndNest) {
    auto db = Database::open(QStringLiteral(":memory:"));
    db->exec(QStringLiteral("CREATE TABLE t (v INTEGER UNIQUE)"));
    // The second insert breaks the UNIQUE rule and its exception leaves the body. The transaction
    // undoes the first insert too and lets the exception through, so the count is 0 and not 1.
    EXPECT_THROW(db->transaction([&] {
        db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {1});
        db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {1});
    }),
                 DatabaseError);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
    EXPECT_FALSE(db->inTransaction());

    // The inner body's exception undoes the inner writes alone. The outer body catches it and ends
    // normally, so row 2 is committed and row 3 is gone.
    db->transaction([&] {
        db->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        try {
            db->transaction([&] {
                db->execute(QStringLiteral("INSERT INTO t VALUES (3)"));
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT group_concat(v) FROM t")).toString(), QStringLiteral("2"));
}

TEST(DatabaseTest, RefusesNamesThatAreNotPlainIdentifiers) {
    auto db = Database::open(QStringLiteral(":memory:"));
    db->exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    // SQL has no parameters for table and column names, so they become part of the statement's
    // text. They are checked before that, and the table still being there afterwards shows that
    // nothing of the text ran.
    EXPECT_THROW(db->insert(QStringLiteral("t; DROP TABLE t"), Row{{"v", 1}}), DatabaseError);
    EXPECT_THROW(db->insert(QStringLiteral("t"), Row{{"v) VALUES (1); --", 1}}), DatabaseError);
    EXPECT_TRUE(db->tableExists(QStringLiteral("t")));
    EXPECT_EQ(db->columnNames(QStringLiteral("t")), QStringList{QStringLiteral("v")});
    // A missing table gives an empty list, not an exception, so a caller can't tell an unknown
    // name from the list alone unless it expects columns.
    EXPECT_TRUE(db->columnNames(QStringLiteral("missing")).isEmpty());
}

TEST(DatabaseTest, ErrorsNameTheSqliteCode) {
    test::TempDir dir;
    auto first = Database::open(dir.file(QStringLiteral("x.db")));
    auto second = Database::open(dir.file(QStringLiteral("x.db")));
    first->exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    // The lock is held by the first connection until it closes, so the second one's insert meets
    // it whatever the timing.
    first->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        second->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        FAIL() << "expected a busy error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.primaryResultCode(), 5);
        EXPECT_TRUE(error.message().contains(QStringLiteral("database is locked (SQLITE_BUSY)")));
    }
}

// The database worker commits beside the window's connection. A transaction
// that had read before such a commit has its write refused at once if it
// took no lock at its start; by default it holds the write lock from its
// start, so the other connection's write is the one that waits (here, with
// no busy time-out, it is refused).
TEST(DatabaseTest, AnotherConnectionsCommitCannotRefuseATransactionsWriteAfterItsRead) {
    test::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/ledger.db");
    auto window = Database::open(path);
    // In WAL mode a commit can go through while another connection is in the middle of a read. The
    // deferred case below depends on this: the worker has to get its row in between the window's
    // read and write.
    window->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    window->exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    auto worker = Database::open(path);
    // Makes a transaction body that reads on the window's connection, lets the worker try a
    // commit, and then writes a value computed from the read. The flag tells whether the worker
    // got in between; it is taken by reference and must outlive the body.
    const auto readThenWrite = [&](bool& workerWrote) {
        return [&] {
            const int before = window->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt();
            try {
                worker->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
                workerWrote = true;
            } catch (const DatabaseError&) {
            }
            window->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {before + 10});
        };
    };

    bool workerWrote = false;
    // The read fixes the transaction's view of the file. The worker's commit makes that view out
    // of date, so SQLite refuses to turn the read into a write, and waiting would not help.
    EXPECT_THROW(window->transaction(readThenWrite(workerWrote), Database::TransactionKind::Deferred), DatabaseError);
    EXPECT_TRUE(workerWrote);

    workerWrote = false;
    window->transaction(readThenWrite(workerWrote));
    EXPECT_FALSE(workerWrote);
    // The first round left the worker's one row and nothing of the window's. The second round
    // therefore counts 1 and writes 1 + 10 = 11.
    EXPECT_EQ(window->queryValue(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = 11")).toInt(), 1);
}

// A table's write mark moves with every kind of row write of the connection
// (a whole-table DELETE, which SQLite may do without visiting rows, and a
// rolled-back write too) and with nothing else; no two connections share one.
TEST(DatabaseTest, ATablesWriteMarkMovesWithEachWriteOfItsRowsOnly) {
    auto db = Database::open(QStringLiteral(":memory:"));
    db->exec(QStringLiteral("CREATE TABLE watched (v INTEGER); CREATE TABLE other (v INTEGER); INSERT INTO watched VALUES (0)"));
    const QString table = QStringLiteral("watched");
    struct Case {
        const char* what;
        std::function<void()> write;
        bool moves;
    };
    // The order gives each write something to change: the watched rows go from 0 to 0 and 1 after
    // the insert, to 1 and 2 after the update, and to 1 after the single delete, which leaves one
    // row for the whole-table delete.
    const Case cases[] = {
        {"insert", [&] { db->insert(table, Row{{"v", 1}}); }, true},
        {"update", [&] { db->execute(QStringLiteral("UPDATE watched SET v = v + 1")); }, true},
        {"delete of one row", [&] { db->execute(QStringLiteral("DELETE FROM watched WHERE v = 2")); }, true},
        {"whole-table delete", [&] { db->execute(QStringLiteral("DELETE FROM watched")); }, true},
        {"rolled back insert",
         [&] {
             try {
                 db->transaction([&] {
                     db->insert(table, Row{{"v", 9}});
                     throw std::runtime_error("undone");
                 });
             } catch (const std::runtime_error&) {
             }
         },
         true},
        {"another table", [&] { db->insert(QStringLiteral("other"), Row{{"v", 1}}); }, false},
        {"a read", [&] { db->queryValue(QStringLiteral("SELECT COUNT(*) FROM watched")); }, false},
        {"an update that matches nothing", [&] { db->execute(QStringLiteral("UPDATE watched SET v = 3 WHERE v = 99")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 before = db->tableWriteMark(table);
        c.write();
        // Marks are compared for being equal or not; the size of a step carries no promise here.
        EXPECT_EQ(db->tableWriteMark(table) != before, c.moves);
    }
    auto second = Database::open(QStringLiteral(":memory:"));
    second->exec(QStringLiteral("CREATE TABLE watched (v INTEGER)"));
    EXPECT_NE(second->tableWriteMark(table), db->tableWriteMark(table));
}

// A read mark tells whether a write reached the rows of a range of one
// column since it was taken: this connection's writes by the column's old
// and new values, another connection's commit and a schema change as
// reaching every row, a long run of writes once it is no longer kept.
TEST(DatabaseTest, AReadMarkTellsWhetherAWriteReachedTheRowsOfARange) {
    test::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/ledger.db");
    auto db = Database::open(path);
    db->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db->exec(QStringLiteral("CREATE TABLE dated (id INTEGER PRIMARY KEY, note TEXT, day INTEGER); CREATE TABLE other (v INTEGER); "
                            "INSERT INTO dated (note, day) VALUES ('a', 5), ('b', 15), ('c', 25)"));
    auto worker = Database::open(path);
    const QString table = QStringLiteral("dated");
    // The range [10, 20) holds the row of day 15.
    struct Case {
        // The last field is the expected answer: true means that something read from the range
        // before the write still holds after it.
        const char* what;
        std::function<void()> write;
        bool untouched;
    };
    // The row of day 15 is followed through several cases: it moves to 26, comes back as 11 and is
    // then deleted. An update is judged by both values, so leaving the range and entering it both
    // count. A text day can't be placed against the bounds and counts as a touch, while a missing
    // day lies in no range.
    const Case cases[] = {
        {"nothing written", [] {}, true},
        {"an insert before the range", [&] { db->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('d', 9)")); }, true},
        {"an insert at its end", [&] { db->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('e', 20)")); }, true},
        {"an insert at its start", [&] { db->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('f', 10)")); }, false},
        {"an update of a row outside", [&] { db->execute(QStringLiteral("UPDATE dated SET note = 'x' WHERE day = 25")); }, true},
        {"an update of a row inside", [&] { db->execute(QStringLiteral("UPDATE dated SET note = 'x' WHERE day = 15")); }, false},
        {"a row moved out of it", [&] { db->execute(QStringLiteral("UPDATE dated SET day = 26 WHERE day = 15")); }, false},
        {"a row moved into it", [&] { db->execute(QStringLiteral("UPDATE dated SET day = 11 WHERE day = 26")); }, false},
        {"a delete inside", [&] { db->execute(QStringLiteral("DELETE FROM dated WHERE day = 11")); }, false},
        {"a row with a text day", [&] { db->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('g', 'soon')")); }, false},
        {"a row without a day", [&] { db->execute(QStringLiteral("INSERT INTO dated (note) VALUES ('h')")); }, true},
        {"a rolled-back insert inside",
         [&] {
             // The insert leaves no row behind, yet the answer is that the range was touched. An
             // answer that errs this way costs a second read; the opposite error would keep stale
             // rows.
             try {
                 db->transaction([&] {
                     db->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('i', 12)"));
                     throw std::runtime_error("undone");
                 });
             } catch (const std::runtime_error&) {
             }
         },
         false},
        {"another table", [&] { db->insert(QStringLiteral("other"), Row{{"v", 1}}); }, true},
        {"another connection's write outside", [&] { worker->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('j', 1)")); },
         false},
        {"a schema change", [&] { db->exec(QStringLiteral("CREATE INDEX dated_note ON dated (note)")); }, false},
        {"many writes outside",
         [&] {
             // Each of these rows lies outside the range, so a complete record would answer true.
             // The expected false shows that a gap in the record counts as a touch.
             for (int i = 0; i < 300; ++i) db->execute(QStringLiteral("INSERT INTO dated (note, day) VALUES ('k', 30)"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a touch in one case does not carry over to the next.
        const std::optional<TableReadMark> before = db->tableReadMark(table, QStringLiteral("day"));
        ASSERT_TRUE(before);
        c.write();
        const std::optional<TableReadMark> now = db->tableReadMark(table, QStringLiteral("day"));
        ASSERT_TRUE(now);
        // The start belongs to the range and the end does not: the insert at 10 touches it and the
        // one at 20 leaves it alone.
        EXPECT_EQ(db->rowsUntouched(table, *before, *now, 10, 20), c.untouched);
    }
    // A table rebuilt with its columns in another order keeps the right one.
    db->exec(QStringLiteral("CREATE TABLE rebuilt (day INTEGER, id INTEGER PRIMARY KEY, note TEXT); "
                            "INSERT INTO rebuilt SELECT day, id, note FROM dated; DROP TABLE dated; ALTER TABLE rebuilt RENAME TO dated"));
    const std::optional<TableReadMark> rebuilt = db->tableReadMark(table, QStringLiteral("day"));
    ASSERT_TRUE(rebuilt);
    // The day is now the first column and the note the third. Read from its old place, the day
    // would be the text of the note, and this update outside the range would count as a touch.
    db->execute(QStringLiteral("UPDATE dated SET note = 'y' WHERE day = 5"));
    EXPECT_TRUE(db->rowsUntouched(table, *rebuilt, *db->tableReadMark(table, QStringLiteral("day")), 10, 20));
    // The row of day 10 inserted by an earlier case is still there, so this update does reach the
    // range.
    db->execute(QStringLiteral("UPDATE dated SET note = 'y' WHERE day = 10"));
    EXPECT_FALSE(db->rowsUntouched(table, *rebuilt, *db->tableReadMark(table, QStringLiteral("day")), 10, 20));
    // Inside a transaction there is no mark: its writes may still be undone.
    db->transaction([&] { EXPECT_FALSE(db->tableReadMark(table, QStringLiteral("day"))); });
}
