#include "core/database/wal_checkpointer.h"

#include "core/database/database.h"
#include "core/database/wal_checkpoint_deferral.h"
#include "data/expense_database.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using namespace quillet;

namespace {

constexpr int kNever = 1'000'000'000;

// A WAL file with one table, its window connection under a checkpointer
// with the given settings, and the file's size before any row.
struct CheckpointedFile {
    test::TempDir dir;
    QString path = dir.file(QStringLiteral("checkpointed.db"));
    std::shared_ptr<Database> db;
    qint64 emptyFile = 0;

    explicit CheckpointedFile(WalCheckpointer::Settings settings) : db(Database::open(path)) {
        db->queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
        db->exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // As the application's: the worker's truncation of an emptied log
        // holds the write lock for a moment, and a write waits it out.
        db->exec(QStringLiteral("PRAGMA busy_timeout = 3000"));
        db->exec(QStringLiteral("CREATE TABLE t (v BLOB)"));
        WalCheckpointer::install(*db, settings);
        emptyFile = QFileInfo(path).size();
    }
    ~CheckpointedFile() { WalCheckpointer::uninstall(*db); }
    WalCheckpointer& checkpointer() const { return *WalCheckpointer::of(*db); }
    qint64 fileSize() const { return QFileInfo(path).size(); }
    qint64 logSize() const { return QFileInfo(path + QStringLiteral("-wal")).size(); }
    // Three commits of about 600 pages each: past the 1,000 pages at which
    // SQLite would checkpoint inside the commit.
    void commitThreeTimes() {
        for (int commit = 0; commit < 3; ++commit)
            db->transaction([&] {
                for (int row = 0; row < 600; ++row)
                    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(3000, char('a' + commit))});
            });
    }
    // Waits (as long as a loaded machine may need) until `done` holds.
    template <typename Done>
    static bool awaitUntil(Done done) {
        const QDeadlineTimer giveUp(60'000);
        while (!done() && !giveUp.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    bool awaitCheckpoints(int count) const {
        return awaitUntil([&] { return checkpointer().checkpointsRun() >= count; });
    }
};

}  // namespace

TEST(WalCheckpointerTest, TheWindowsConnectionNeverCheckpointsItself) {
    CheckpointedFile file({.logPagesThreshold = kNever, .quietMs = kNever});
    EXPECT_EQ(file.db->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(), 0);
    file.commitThreeTimes();
    EXPECT_EQ(file.fileSize(), file.emptyFile);  // every page still in the log
    EXPECT_EQ(file.checkpointer().checkpointsRun(), 0);

    test::awaitTask(file.checkpointer().checkpointNow());
    EXPECT_GT(file.fileSize(), 1800 * 3000);
    EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1800);
}

// Past the threshold the worker copies the log while writes go on; once
// they are quiet it copies the rest and empties the log file.
TEST(WalCheckpointerTest, TheLogReachesTheFileWhenLongAndAgainWhenWritesGoQuiet) {
    struct Case {
        const char* name;
        WalCheckpointer::Settings settings;
        bool logEmptied;
    };
    const Case cases[] = {
        {"long log", {.logPagesThreshold = 1000, .quietMs = kNever}, false},
        {"quiet", {.logPagesThreshold = kNever, .quietMs = 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckpointedFile file(c.settings);
        file.commitThreeTimes();
        // A loaded machine may see a quiet stretch between two commits too.
        ASSERT_TRUE(CheckpointedFile::awaitUntil([&] { return file.fileSize() > 1000 * 3000; }));
        ASSERT_TRUE(file.awaitCheckpoints(1));
        if (c.logEmptied) {
            ASSERT_TRUE(CheckpointedFile::awaitUntil([&] { return file.logSize() == 0; }));
            EXPECT_GT(file.fileSize(), 1800 * 3000);
        }
        // The window's connection reads and writes on.
        file.db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(10, 'z')});
        EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1801);
    }
}

// The application's connection lets its checkpointer go when its last
// holder does (at quit): the worker stops first, so the close is the last
// connection's, copies what the log still holds and removes the log.
TEST(WalCheckpointerTest, AQuitRunsTheLastCheckpoint) {
    test::DatabaseTestEnv env;
    std::shared_ptr<Database> db = test::awaitTask(ExpenseDatabase::instance().database());
    WalCheckpointer* checkpointer = WalCheckpointer::of(*db);
    ASSERT_NE(checkpointer, nullptr);
    EXPECT_EQ(db->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(), 0);
    test::awaitTask(checkpointer->checkpointNow());  // the worker's connection is open
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Mart', 5.0, 'food', 1)"));
    const QString logFile = env.databasePath() + QStringLiteral("-wal");
    EXPECT_GT(QFileInfo(logFile).size(), 0);

    db.reset();
    env.restart();
    EXPECT_FALSE(QFile::exists(logFile));
    // The file alone holds the row.
    const QString copy = env.folder() + QStringLiteral("/copy.db");
    ASSERT_TRUE(QFile::copy(env.databasePath(), copy));
    EXPECT_EQ(Database::open(copy)->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE store = 'Mart'")).toInt(), 1);
}

// An import's deferral holds the checkpointer off and its end copies the
// log once, on the worker.
TEST(WalCheckpointerTest, ADeferralHoldsTheCheckpointerOffUntilItEnds) {
    CheckpointedFile file({.logPagesThreshold = 1000, .quietMs = kNever});
    {
        WalCheckpointDeferral deferral(file.db);
        file.commitThreeTimes();
        EXPECT_EQ(file.fileSize(), file.emptyFile);
        test::awaitTask(deferral.endWithCheckpointOnWorker());
        ASSERT_TRUE(file.awaitCheckpoints(1));
        EXPECT_GT(file.fileSize(), 1800 * 3000);
    }
    // Its going away asks for nothing more and leaves the checkpointer running.
    const int run = file.checkpointer().checkpointsRun();
    file.commitThreeTimes();
    ASSERT_TRUE(file.awaitCheckpoints(run + 1));
}

// A private in-memory database has no second connection and gets none.
TEST(WalCheckpointerTest, AnInMemoryDatabaseGetsNoCheckpointer) {
    const std::unique_ptr<Database> memory = Database::open(QStringLiteral(":memory:"));
    WalCheckpointer::install(*memory);
    EXPECT_EQ(WalCheckpointer::of(*memory), nullptr);
}

// Bodies on the worker (a pull's batches, one after another) commit on the
// worker's own connection; those commits count toward the log's length as
// the window's do, so a long log reaches the file between two bodies.
TEST(WalCheckpointerTest, TheWorkersOwnCommitsAlsoBringALongLogToTheFile) {
    CheckpointedFile file({.logPagesThreshold = 1000, .quietMs = kNever});
    for (int commit = 0; commit < 3; ++commit) {
        std::function<void(Database&)> body = [commit](Database& own) {
            own.transaction([&] {
                for (int row = 0; row < 600; ++row)
                    own.execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(3000, char('a' + commit))});
            });
        };
        test::awaitTask(file.checkpointer().runOnWorker(std::move(body), false));
    }
    ASSERT_TRUE(file.awaitCheckpoints(1));
    EXPECT_GT(file.fileSize(), 1000 * 3000);
    EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1800);
}

// While a reader keeps the log from starting again, it stays long: the next
// checkpoint waits until the log has grown by the threshold once more,
// instead of following every commit (each one syncing the log the window
// appends to).
TEST(WalCheckpointerTest, ALogThatStaysLongIsCheckpointedOncePerThresholdOfGrowth) {
    CheckpointedFile file({.logPagesThreshold = 1000, .quietMs = kNever});
    const auto commitOnce = [&](char fill) {
        file.db->transaction([&] {
            for (int row = 0; row < 600; ++row) file.db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(3000, fill)});
        });
    };
    commitOnce('a');
    const std::unique_ptr<Database> reader = Database::open(file.path);
    reader->exec(QStringLiteral("BEGIN"));
    EXPECT_EQ(reader->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 600);
    commitOnce('b');  // about 1,200 pages
    ASSERT_TRUE(file.awaitCheckpoints(1));
    commitOnce('c');  // about 600 more: not yet
    commitOnce('d');  // about 1,200 more
    ASSERT_TRUE(file.awaitCheckpoints(2));
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(file.checkpointer().checkpointsRun(), 2);
    reader->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2400);
}
