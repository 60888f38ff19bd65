#include "core/database/wal_checkpoint_deferral.h"

#include "core/database/database.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using namespace quillet;

namespace {

// A file database in WAL mode with one table, and its size before any row.
struct WalFile {
    test::TempDir dir;
    QString path = dir.file(QStringLiteral("deferred.db"));
    std::shared_ptr<Database> db = open(path);
    qint64 emptyFile = QFileInfo(path).size();

    static std::shared_ptr<Database> open(const QString& path) {
        std::shared_ptr<Database> db = Database::open(path);
        db->queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
        db->exec(QStringLiteral("CREATE TABLE t (v BLOB)"));
        return db;
    }
    int autoPages() const { return db->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(); }
    // Three commits of about 600 pages each: past the 1,000 pages that
    // would checkpoint on their own.
    void commitThreeTimes() {
        for (int commit = 0; commit < 3; ++commit)
            db->transaction([&] {
                for (int row = 0; row < 600; ++row)
                    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(3000, char('a' + commit))});
            });
    }
};

}  // namespace

TEST(WalCheckpointDeferralTest, CommitsStayInTheLogUntilOneCheckpointAtTheEnd) {
    WalFile file;
    {
        const WalCheckpointDeferral outer(file.db);
        EXPECT_EQ(file.autoPages(), 0);
        { const WalCheckpointDeferral inner(file.db); }
        EXPECT_EQ(file.autoPages(), 0);  // the inner one leaves it to the outer
        file.commitThreeTimes();
        EXPECT_EQ(QFileInfo(file.path).size(), file.emptyFile);  // every page still in the log
    }
    EXPECT_EQ(file.autoPages(), 1000);
    EXPECT_GT(QFileInfo(file.path).size(), 1800 * 3000);
    EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1800);

    // Without a connection it does nothing.
    EXPECT_NO_THROW({ const WalCheckpointDeferral none(nullptr); });
}

// Ended on a worker: the automatic checkpoints are back at once, the log
// reaches the file through the worker's connection, and the window's
// connection reads every row and writes on.
TEST(WalCheckpointDeferralTest, EndedOnAWorkerTheLogReachesTheFile) {
    WalFile file;
    {
        WalCheckpointDeferral deferral(file.db);
        file.commitThreeTimes();
        EXPECT_EQ(QFileInfo(file.path).size(), file.emptyFile);
        test::awaitTask(deferral.endWithCheckpointOnWorker());
        EXPECT_EQ(file.autoPages(), 1000);
        EXPECT_GT(QFileInfo(file.path).size(), 1800 * 3000);
        // Ended once: the object going away checkpoints nothing again.
    }
    EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1800);
    file.db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QByteArray(10, 'z')});
    EXPECT_EQ(file.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1801);

    // An inner deferral leaves it to the outer one and ends at once.
    const WalCheckpointDeferral outer(file.db);
    WalCheckpointDeferral inner(file.db);
    test::awaitTask(inner.endWithCheckpointOnWorker());
    EXPECT_EQ(file.autoPages(), 0);
}
