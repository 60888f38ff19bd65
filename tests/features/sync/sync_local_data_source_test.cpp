/*
 * Exercises SyncLocalDataSource on the app's own tables and checks how rows pulled from the
 * backend are merged into the local ones. The fixture hands it the test database, points the
 * receipts folder at a temporary directory and keeps a cycle open on the shared ConflictDetector
 * for the length of each test. Tests put local rows in place, pass pulled JSON or ids to the data
 * source where needed, and compare the returned counts with what the tables then hold.
 */
#include "features/sync/data/sync_local_data_source.h"

#include "core/database/database.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/domain/conflict_detector.h"
#include "support/log_capture.h"
#include "support/statement_log.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quillet {
namespace {

class SyncLocalDataSourceTest : public test::SyncTestBase {
protected:
    // The receipts folder and the conflict detector are process-wide state, so what is set here
    // has to be undone in TearDown or it would leak into the next test. The lambda reads db at
    // each call instead of keeping a handle.
    void SetUp() override {
        SyncTestBase::SetUp();
        local = std::make_unique<SyncLocalDataSource>([this] { return db; });
        ExpenseImagePathHelper::setReceiptsFolder(receipts.path());
        ConflictDetector::instance().beginSyncCycle();
    }
    // The data source goes before the base class tears down, because its lambda reaches db through
    // this fixture.
    void TearDown() override {
        ConflictDetector::instance().endSyncCycle();
        ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
        local.reset();
        SyncTestBase::TearDown();
    }

    // updatedAt is a QVariant so that a case can store NULL. Amount and date equal those of
    // pulledIncome, which leaves memo as the one user value that can differ and so shows which
    // side won.
    void localIncome(const QString& id, const QVariant& updatedAt, int dirty, const QString& memo = QStringLiteral("local")) {
        db->insert(QStringLiteral("incomes"), Row{{"id", id}, {"amount", 1000.0}, {"date", qint64(1709251200000)}, {"memo", memo},
                                                  {"updated_at", updatedAt}, {"is_dirty", dirty}});
    }
    static Json pulledIncome(const QString& id, const Json& updatedAt, const QString& memo = QStringLiteral("server")) {
        return Json{{"id", toStd(id)}, {"amount", 1000.0}, {"date", 1709251200000}, {"memo", toStd(memo)}, {"updated_at", updatedAt},
                    {"deleted_at", nullptr}};
    }
    QString memoOf(const QString& id) { return db->queryValue(QStringLiteral("SELECT memo FROM incomes WHERE id = ?"), {id}).toString(); }

    std::unique_ptr<SyncLocalDataSource> local;
    test::TempDir receipts;
};

TEST_F(SyncLocalDataSourceTest, MergeRuleDecidesWhetherAPulledRowOverwritesTheLocalOne) {
    struct Case {
        const char* name;
        QVariant localUpdatedAt;
        int localDirty;
        Json pulledUpdatedAt;
        bool applied;
    };
    const Case cases[] = {
        {"dirty local row is protected", QStringLiteral("2024-03-01T09:00:00.000"), 1, "2024-03-02T09:00:00.000", false},
        {"equal times are not applied", QStringLiteral("2024-03-01T09:00:00.000"), 0, "2024-03-01T09:00:00.000", false},
        {"a millisecond later is applied", QStringLiteral("2024-03-01T09:00:00.000"), 0, "2024-03-01T09:00:00.001", true},
        {"older pulled row is not applied", QStringLiteral("2024-03-01T09:00:00.000"), 0, "2024-02-01T09:00:00.000", false},
        {"missing local updated_at is overwritten", QVariant(), 0, "2020-01-01T00:00:00.000", true},
        {"pulled row without updated_at never overwrites", QStringLiteral("2024-03-01T09:00:00.000"), 0, nullptr, false},
        {"unparseable local time is overwritten", QStringLiteral("yesterday"), 0, "2024-03-01T09:00:00.000", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("inc-%1").arg(++n);
        localIncome(id, c.localUpdatedAt, c.localDirty);
        // The flag is false for incomes, whose id is itself the key shared with the backend; the
        // tables here with a separate cloud_id column pass true.
        const auto count = local->upsertByCloudId(QStringLiteral("incomes"), false, {pulledIncome(id, c.pulledUpdatedAt)});
        EXPECT_EQ(count.written, c.applied ? 1 : 0);
        EXPECT_EQ(memoOf(id), c.applied ? QStringLiteral("server") : QStringLiteral("local"));
    }
}

// A conflict means that local user values were lost: inc-a changes from lunch to server, inc-b
// differs in updated_at alone, and inc-new had nothing to overwrite. So 3 rows are written but 1
// conflict is counted.
TEST_F(SyncLocalDataSourceTest, ANewRowIsInsertedAndAClobberedCleanRowCountsAConflict) {
    localIncome(QStringLiteral("inc-a"), QStringLiteral("2024-03-01T09:00:00.000"), 0, QStringLiteral("lunch"));
    localIncome(QStringLiteral("inc-b"), QStringLiteral("2024-03-01T09:00:00.000"), 0, QStringLiteral("server"));
    const auto count = local->upsertByCloudId(QStringLiteral("incomes"), false,
                                              {pulledIncome(QStringLiteral("inc-a"), "2024-03-02T09:00:00.000"),   // other memo: conflict
                                               pulledIncome(QStringLiteral("inc-b"), "2024-03-02T09:00:00.000"),   // same values: none
                                               pulledIncome(QStringLiteral("inc-new"), "2024-03-02T09:00:00.000")});
    EXPECT_EQ(count.written, 3);
    EXPECT_EQ(count.failed, 0);
    EXPECT_EQ(memoOf(QStringLiteral("inc-new")), QStringLiteral("server"));
    EXPECT_EQ(ConflictDetector::instance().total(), 1);
    EXPECT_EQ(ConflictDetector::instance().countsByTable().value(QStringLiteral("incomes")), 1);
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_conflict_detected")), 1);
}

// The cloud ids differ, so a match on cloud_id alone would find nothing and leave two rows for
// March 2024. The row is matched on year and month instead and takes over the backend's id.
TEST_F(SyncLocalDataSourceTest, AMonthOfBudgetHistoryIsAdoptedByItsNaturalKey) {
    db->insert(QStringLiteral("monthly_budget_history"), Row{{"year", 2024}, {"month", 3}, {"budget", 100}, {"cloud_id", "local-id"},
                                                             {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 0}});
    const auto count = local->upsertByCloudId(
        QStringLiteral("monthly_budget_history"), true,
        {Json{{"cloud_id", "server-id"}, {"year", 2024}, {"month", 3}, {"budget", 900}, {"updated_at", "2024-03-05T09:00:00.000"}}});
    EXPECT_EQ(count.written, 1);
    const QList<Row> rows = db->query(QStringLiteral("SELECT cloud_id, budget FROM monthly_budget_history"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("cloud_id").toString(), QStringLiteral("server-id"));
    EXPECT_EQ(rows[0].value("budget").toInt(), 900);
}

// Taking the backend's marker while the image file is still here and unsent would make it look
// uploaded. With no such file in the receipts folder there is nothing left to send, so the marker
// is stored.
TEST_F(SyncLocalDataSourceTest, UploadMarkersOfAnImageStillWaitingHereAreKept) {
    QFile file(QDir(receipts.path()).filePath(QStringLiteral("waiting.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    struct Case {
        const char* name;
        QString imagePath;
        bool markerTaken;
    };
    const Case cases[] = {
        {"file present, never uploaded: markers kept empty", QStringLiteral("waiting.jpg"), false},
        {"no such file here: the backend's markers are taken", QStringLiteral("elsewhere.jpg"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cloudId = QStringLiteral("exp-cloud-%1").arg(++n);
        db->insert(QStringLiteral("expenses"), Row{{"store", "Mart"}, {"amount", 5000.0}, {"categoryId", "food"}, {"date", qint64(1709251200000)},
                                                   {"imagePath", c.imagePath}, {"cloud_id", cloudId}, {"updated_at", "2024-03-01T09:00:00.000"},
                                                   {"is_dirty", 0}});
        local->upsertByCloudId(QStringLiteral("expenses"), true,
                               {Json{{"cloud_id", toStd(cloudId)}, {"store", "Mart"}, {"amount", 5000.0}, {"categoryId", "food"},
                                     {"date", 1709251200000}, {"imagePath", toStd(c.imagePath)}, {"image_uploaded_at", "2024-03-02T09:00:00.000"},
                                     {"updated_at", "2024-03-02T09:00:00.000"}}});
        const QVariant marker = db->queryValue(QStringLiteral("SELECT image_uploaded_at FROM expenses WHERE cloud_id = ?"), {cloudId});
        EXPECT_EQ(marker.isValid() && !marker.isNull(), c.markerTaken);
    }
}

// An extra backend column must not cost the whole row, so it is dropped and logged by name. A
// table that cannot be read gives one failed row by default; the error reaches the caller only
// with throwOnFail.
TEST_F(SyncLocalDataSourceTest, ColumnsTheLocalTableLacksAreDroppedAndAnUnreadableTableWritesNothing) {
    test::LogCapture logs;
    Json row = pulledIncome(QStringLiteral("inc-x"), "2024-03-02T09:00:00.000");
    row["phone_only_column"] = "x";
    EXPECT_EQ(local->upsertByCloudId(QStringLiteral("incomes"), false, {row}).written, 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncLocal] Dropped unknown columns from upsert: [phone_only_column]")));

    const auto missing = local->upsertByCloudId(QStringLiteral("no_such_table"), false, {row});
    EXPECT_EQ(missing.written, 0);
    EXPECT_EQ(missing.failed, 1);
    EXPECT_ANY_THROW(local->upsertByCloudId(QStringLiteral("no_such_table"), false, {row}, /*throwOnFail=*/true));
}

// Deletions skip the dirty check that guards upserts: row 0 is dirty and still gets deleted_at.
// With at most 50 ids per statement, 120 ids take three UPDATEs.
TEST_F(SyncLocalDataSourceTest, DeletionsFromTheBackendGoInBatchesAndReachDirtyRowsToo) {
    QStringList ids;
    for (int i = 0; i < 120; ++i) {
        ids << QStringLiteral("inc-%1").arg(i);
        localIncome(ids.last(), QStringLiteral("2024-03-01T09:00:00.000"), i == 0 ? 1 : 0);
    }
    test::StatementLog log(*db);
    EXPECT_EQ(local->applySoftDeletes(QStringLiteral("incomes"), false, ids), 120);
    EXPECT_EQ(log.startingWith("UPDATE").size(), 3);  // 50, 50, 20
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE deleted_at IS NULL")).toInt(), 0);
}

TEST_F(SyncLocalDataSourceTest, TheSingleRecordKeepsADirtyLocalVersionEvenWhenTheServerIsForced) {
    // A new database already has a budget row. Removing it makes the first upsert an insert, and
    // the last count then shows that no second row appeared.
    db->execute(QStringLiteral("DELETE FROM budgets"));
    const Json record{{"monthly_budget", 500000}, {"updated_at", "2024-03-02T09:00:00.000"}};
    EXPECT_EQ(local->upsertSingleton(QStringLiteral("budgets"), record), 1);
    db->execute(QStringLiteral("UPDATE budgets SET monthly_budget = 1, is_dirty = 1"));
    // Forcing the server does not reach past an unpushed local edit: 0 rows are written and the
    // value 1 survives.
    EXPECT_EQ(local->upsertSingleton(QStringLiteral("budgets"), record, /*forceServerWins=*/true), 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT monthly_budget FROM budgets")).toInt(), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budgets")).toInt(), 1);
}

// A seed counts once it has been changed. The income gives 1; the renamed, the budgeted and the
// added category bring it to 4. The budget update does not set is_dirty, so that flag alone cannot
// decide.
TEST_F(SyncLocalDataSourceTest, SeededDefaultsAreNotCountedAsUserData) {
    // A fresh database: the seeded categories, budget row and income categories.
    EXPECT_EQ(local->getTotalActiveRowCount(), 0);
    localIncome(QStringLiteral("inc-1"), QStringLiteral("2024-03-01T09:00:00.000"), 0);
    EXPECT_EQ(local->getTotalActiveRowCount(), 1);
    // A seed the user renamed or budgeted, and a category of the user's own.
    db->execute(QStringLiteral("UPDATE categories SET name = 'Groceries', is_dirty = 1 WHERE id = 'food'"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 50000 WHERE id = 'cafe'"));
    db->insert(QStringLiteral("categories"), Row{{"id", "pets"}, {"name", "Pets"}, {"emoji", "pets"}, {"sortOrder", 7}});
    EXPECT_EQ(local->getTotalActiveRowCount(), 4);
}

}  // namespace
}  // namespace quillet
