#include "core/database/wal_checkpoint_deferral.h"

#include "core/database/database.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using namespace quillet;

TEST(WalCheckpointDeferralTest, CommitsStayInTheLogUntilOneCheckpointAtTheEnd) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("deferred.db"));
    std::shared_ptr<Database> db = Database::open(path);
    db->queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
    db->exec(QStringLiteral("CREATE TABLE t (v BLOB)"));
    const auto autoPages = [&] { return db->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(); };
    const qint64 emptyFile = QFileInfo(path).size();
    {
        const WalCheckpointDeferral outer(db);
        EXPECT_EQ(autoPages(), 0);
        { const WalCheckpointDeferral inner(db); }
        EXPECT_EQ(autoPages(), 0);  // the inner one leaves it to the outer
        // Three commits of about 600 pages each: past the 1,000 pages that
        // would checkpoint on their own.
        for (int commit = 0; commit < 3; ++commit) {
            db->transaction([&] {
                for (int row = 0; row < 600; ++row)
                    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(3000, char('a' + commit))});
            });
        }
        EXPECT_EQ(QFileInfo(path).size(), emptyFile);  // every page still in the log
    }
    EXPECT_EQ(autoPages(), 1000);
    EXPECT_GT(QFileInfo(path).size(), 1800 * 3000);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1800);

    // Without a connection it does nothing.
    EXPECT_NO_THROW({ const WalCheckpointDeferral none(nullptr); });
}

// Ended on a worker: the automatic checkpoints are back at once, the log
// reaches the file through the worker's connection, and the window's
// connection reads every row and writes on.
TEST(WalCheckpointDeferralTest, EndedOnAWorkerTheLogReachesTheFile) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("deferred.db"));
    std::shared_ptr<Database> db = Database::open(path);
    db->queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
    db->exec(QStringLiteral("CREATE TABLE t (v BLOB)"));
    const auto autoPages = [&] { return db->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(); };
    const qint64 emptyFile = QFileInfo(path).size();
    {
        WalCheckpointDeferral deferral(db);
        for (int commit = 0; commit < 3; ++commit)
            db->transaction([&] {
                for (int row = 0; row < 600; ++row)
                    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(3000, char('a' + commit))});
            });
        EXPECT_EQ(QFileInfo(path).size(), emptyFile);
        test::awaitTask(deferral.endWithCheckpointOnWorker());
        EXPECT_EQ(autoPages(), 1000);
        EXPECT_GT(QFileInfo(path).size(), 1800 * 3000);
        // Ended once: the object going away checkpoints nothing again.
    }
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1800);
    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(10, 'z')});
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1801);

    // An inner deferral leaves it to the outer one and ends at once.
    const WalCheckpointDeferral outer(db);
    WalCheckpointDeferral inner(db);
    test::awaitTask(inner.endWithCheckpointOnWorker());
    EXPECT_EQ(autoPages(), 0);
}
