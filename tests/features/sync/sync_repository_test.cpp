#include "features/sync/data/sync_repository.h"

#include "core/database/database.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_local_data_source.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_service.h"
#include "features/sync/domain/conflict_detector.h"
#include "platform/backend/auth_client.h"
#include "platform/prefs/preferences.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"
#include "support/phone_simulator.h"
#include "support/statement_log.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

class SyncRepositoryTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        repository = std::make_shared<SyncRepository>(
            SyncRepository::Dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, preferences});
        phone = phoneOfTheUser();
    }
    void TearDown() override {
        service.reset();
        repository.reset();
        SyncTestBase::TearDown();
    }

    SyncService& syncService() {
        if (!service) {
            push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{
                .client = client.get(), .deviceId = [] { return kDeviceId; }, .preferences = preferences, .database = [this] { return db; }});
            service = std::make_shared<SyncService>(repository, push, nullptr);
        }
        return *service;
    }

    Json phoneIncome(const QString& memo, std::optional<QString> cloudId = std::nullopt) {
        Json row{{"amount", 1000.0}, {"date", 1709251200000}, {"memo", toStd(memo)}};
        if (cloudId) row["cloud_id"] = toStd(*cloudId);
        return await(phone->writeRow(QStringLiteral("sync_incomes"), row));
    }
    qint64 versionOf(const QString& cloudTable, const QString& cloudId) {
        for (const Json& row : backend().rows(cloudTable)) {
            if (row.value("cloud_id", Json()) == toStd(cloudId)) return row["sync_version"].get<qint64>();
        }
        return -1;
    }
    // Requests to a table, told apart by what they read: the one-row version
    // snapshot taken before a pass, or the rows themselves.
    int reads(const QString& cloudTable, bool snapshot) {
        int n = 0;
        for (const auto& entry : backend().requestLog().entries()) {
            if (entry.method != "GET" || entry.path != QStringLiteral("/rest/v1/") + cloudTable) continue;
            if (entry.query.contains(QStringLiteral("sync_version.desc")) == snapshot) ++n;
        }
        return n;
    }
    int liveLocal(const QString& table) {
        return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted_at IS NULL").arg(table)).toInt();
    }
    // Runs a full pull of 230 phone incomes until its first batch is written,
    // lets `go` take something away while the pull waits for the next turn,
    // and checks that the pull ends there: never done, nothing more written.
    void expectThePullToStopWhenBetweenBatches(const std::function<void()>& go) {
        for (int i = 0; i < 230; ++i) phoneIncome(QStringLiteral("i%1").arg(i));
        auto pull = test::startTask(repository->pullAll());
        // One pass of the event loop at a time: a 20 ms window of passes can hold
        // every batch of a fast pull, and the check must come between two of them.
        QDeadlineTimer deadline(5000);
        while (liveLocal(QStringLiteral("incomes")) == 0 && !deadline.hasExpired()) QCoreApplication::processEvents();
        ASSERT_GT(liveLocal(QStringLiteral("incomes")), 0);
        ASSERT_FALSE(pull->done);
        const int written = liveLocal(QStringLiteral("incomes"));
        go();
        test::processEventsUntil([&] { return pull->done; }, 300);
        EXPECT_FALSE(pull->done);
        EXPECT_EQ(liveLocal(QStringLiteral("incomes")), written);
    }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncRepository> repository;
    std::shared_ptr<SyncPushService> push;
    std::shared_ptr<SyncService> service;
    std::unique_ptr<test::PhoneSimulator> phone;
};

TEST_F(SyncRepositoryTest, FullPullReadsEveryTableOnceWritesTheRowsAndSetsTheCursor) {
    phoneIncome(QStringLiteral("salary"));
    phoneIncome(QStringLiteral("bonus"));
    backend().requestLog().clear();
    const Result<SyncResult> result = await(repository->pullAll());
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_TRUE(result.value().errors.isEmpty());
    EXPECT_EQ(result.value().pulled, 2);
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 2);
    // One version snapshot and one read per table.
    EXPECT_EQ(requests("GET", QStringLiteral("/rest/v1/sync_")), 36);
    EXPECT_EQ(repository->getSyncMeta().lastSyncVersion, 2);
    EXPECT_EQ(repository->local().getBackfilledTables().size(), 18);
    EXPECT_EQ(LocalDataOwner::read(*preferences), userId);
}

// The pulled rows are merged on the database worker's connection, so the
// window's connection runs none of those writes; the conflicts the merge met
// still reach the count and the telemetry.
TEST_F(SyncRepositoryTest, APullMergesOnTheWorkersConnectionAndStillCountsItsConflicts) {
    phoneIncome(QStringLiteral("salary"), QStringLiteral("inc-a"));
    phoneIncome(QStringLiteral("bonus"), QStringLiteral("inc-b"));
    // A clean local record holding another memo: the pulled row wins, as a conflict.
    db->insert(QStringLiteral("incomes"), Row{{"id", "inc-a"}, {"amount", 1000.0}, {"date", qint64(1709251200000)}, {"memo", "lunch"},
                                              {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 0}});
    ConflictDetector::instance().beginSyncCycle();
    const int conflictsBefore = ConflictDetector::instance().total();
    Result<SyncResult> result = Failure(QString());
    {
        const test::StatementLog window(*db);
        result = await(repository->pullAll());
        for (const QString& sql : window.statements())
            EXPECT_FALSE(sql.contains(QStringLiteral("incomes")) && (sql.startsWith(QStringLiteral("INSERT")) || sql.startsWith(QStringLiteral("UPDATE"))))
                << sql.toStdString();
    }
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_EQ(result.value().pulled, 2);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT memo FROM incomes WHERE id = 'inc-a'")).toString(), QStringLiteral("salary"));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT memo FROM incomes WHERE id = 'inc-b'")).toString(), QStringLiteral("bonus"));
    EXPECT_EQ(ConflictDetector::instance().total() - conflictsBefore, 1);
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_conflict_detected")), 1);
    ConflictDetector::instance().endSyncCycle();
}

// The first write after the checkpointer emptied the log also syncs the
// log's header, a wait for the disk: the pulls write their coverage and
// cursor on the worker too, and the window's connection writes only the
// owner's record (kept with the preferences).
TEST_F(SyncRepositoryTest, APullWritesItsCoverageAndCursorOnTheWorker) {
    phoneIncome(QStringLiteral("salary"));
    const auto windowWrites = [this](const std::function<Result<SyncResult>()>& pull) {
        const test::StatementLog window(*db);
        const Result<SyncResult> result = pull();
        EXPECT_TRUE(result.isSuccess() && result.value().errors.isEmpty()) << SyncRepository::syncResultLabel(result).toStdString();
        QStringList writes;
        for (const QString& sql : window.statements())
            if ((sql.startsWith(QStringLiteral("INSERT")) || sql.startsWith(QStringLiteral("UPDATE")) || sql.startsWith(QStringLiteral("DELETE"))) &&
                !sql.contains(QStringLiteral("sync_user_id")))
                writes << sql;
        return writes;
    };
    const QStringList fullPull = windowWrites([this] { return await(repository->pullAll()); });
    EXPECT_TRUE(fullPull.isEmpty()) << fullPull.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(repository->local().getBackfilledTables().size(), 18);
    const qint64 cursor = repository->getSyncMeta().lastSyncVersion;
    EXPECT_GT(cursor, 0);

    // The incremental pass: a table read whole again, one covered without a read, the cursor.
    db->execute(QStringLiteral("DELETE FROM sync_table_coverage WHERE table_name IN ('incomes', 'expenses')"));
    phoneIncome(QStringLiteral("bonus"));
    const QStringList incremental = windowWrites([this] { return await(repository->pullIncremental(true)); });
    EXPECT_TRUE(incremental.isEmpty()) << incremental.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(repository->local().getBackfilledTables().size(), 18);
    EXPECT_GT(repository->getSyncMeta().lastSyncVersion, cursor);
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 2);
}

// A machine whose cursor was set before a table was synchronised (an older
// version of the application) reads that table whole once.
TEST_F(SyncRepositoryTest, TablesNeverReadWholeAreBackfilledOnceByTheIncrementalPull) {
    phoneIncome(QStringLiteral("old salary"));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    db->execute(QStringLiteral("DELETE FROM incomes"));
    db->execute(QStringLiteral("DELETE FROM sync_table_coverage WHERE table_name IN ('incomes', 'expenses')"));

    // The first backfill fails: the table stays uncovered and the cursor holds.
    const SyncMeta before = repository->getSyncMeta();
    const int failing = backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_incomes")});
    const Result<SyncResult> failed = await(repository->pullIncremental(true));
    backend().faults().remove(failing);
    ASSERT_TRUE(failed.isSuccess());
    EXPECT_FALSE(failed.value().errors.isEmpty());
    EXPECT_FALSE(repository->local().getBackfilledTables().contains(QStringLiteral("incomes")));
    EXPECT_EQ(repository->getSyncMeta().lastSyncVersion, before.lastSyncVersion);
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 0);

    backend().requestLog().clear();
    const Result<SyncResult> backfilled = await(repository->pullIncremental(true));
    ASSERT_TRUE(backfilled.isSuccess()) << backfilled.message().toStdString();
    EXPECT_TRUE(backfilled.value().errors.isEmpty());
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 1);
    // Expenses are pushed by every local write, so they are marked covered without a read.
    EXPECT_TRUE(repository->local().getBackfilledTables().contains(QStringLiteral("incomes")));
    EXPECT_TRUE(repository->local().getBackfilledTables().contains(QStringLiteral("expenses")));
    EXPECT_EQ(reads(QStringLiteral("sync_expenses"), /*snapshot=*/false), 0);

    backend().requestLog().clear();
    ASSERT_TRUE(await(repository->pullIncremental(true)).isSuccess());
    EXPECT_EQ(reads(QStringLiteral("sync_incomes"), /*snapshot=*/false), 0);  // covered now: not read whole again
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 1);
}

TEST_F(SyncRepositoryTest, AFailedFetchKeepsTheCursorWhileTheOtherTablesAreWritten) {
    phoneIncome(QStringLiteral("salary"));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    const SyncMeta before = repository->getSyncMeta();
    phoneIncome(QStringLiteral("bonus"));
    await(phone->writeRow(QStringLiteral("sync_payment_methods"), Json{{"name", "Card"}}));
    repository->resetSyncMeta();
    repository->local().updateSyncMeta(before);
    // The table's version snapshot gets through; its read fails.
    backend().faults().inject(
        FaultRule{.kind = FaultKind::serverError, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_incomes"), .nth = 2, .times = 1});
    const Result<SyncResult> result = await(repository->pullAll());
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.value().errors.size(), 1);
    EXPECT_TRUE(result.value().errors[0].startsWith(QStringLiteral("incomes: ")));
    EXPECT_EQ(repository->getSyncMeta(), before);
    EXPECT_EQ(liveLocal(QStringLiteral("payment_methods")), 1);
}

TEST_F(SyncRepositoryTest, APageNestedTooDeepFailsItsTableCleanlyAndTheNextPassReadsIt) {
    phoneIncome(QStringLiteral("salary"));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    const SyncMeta before = repository->getSyncMeta();
    phoneIncome(QStringLiteral("bonus"));
    repository->resetSyncMeta();
    repository->local().updateSyncMeta(before);
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    backend().faults().inject(FaultRule{.kind = FaultKind::rawBody, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_incomes"),
                                        .status = 200, .body = deep, .nth = 2, .times = 1});
    const Result<SyncResult> failed = await(repository->pullAll());
    ASSERT_TRUE(failed.isSuccess());
    ASSERT_EQ(failed.value().errors.size(), 1);
    EXPECT_TRUE(failed.value().errors[0].startsWith(QStringLiteral("incomes: "))) << failed.value().errors[0].toStdString();
    EXPECT_TRUE(failed.value().errors[0].contains(QStringLiteral("nested deeper"))) << failed.value().errors[0].toStdString();
    EXPECT_EQ(repository->getSyncMeta(), before);
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 1);

    const Result<SyncResult> next = await(repository->pullAll());
    ASSERT_TRUE(next.isSuccess());
    EXPECT_TRUE(next.value().errors.isEmpty());
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 2);
}

TEST_F(SyncRepositoryTest, AFullPullOverRowsAlreadyHereAppliesThePhonesDeletionsInBatches) {
    QStringList ids;
    for (int i = 0; i < 120; ++i) ids << jsonString(phoneIncome(QStringLiteral("i%1").arg(i))["cloud_id"]);
    const Json expense = await(phone->writeRow(QStringLiteral("sync_expenses"),
                                               Json{{"store", "Mart"}, {"amount", 5000.0}, {"category_id", "food"}, {"date", 1709251200000}}));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    ASSERT_EQ(liveLocal(QStringLiteral("incomes")), 120);
    ASSERT_EQ(liveLocal(QStringLiteral("expenses")), 1);

    for (const QString& id : ids) await(phone->softDelete(QStringLiteral("sync_incomes"), id));
    await(phone->softDelete(QStringLiteral("sync_expenses"), jsonString(expense["cloud_id"])));
    repository->resetSyncMeta();  // what re-enabling cloud sync does: the next pull is a full one
    const Result<SyncResult> result = await(repository->pullAll());
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 0);
    EXPECT_EQ(liveLocal(QStringLiteral("expenses")), 0);
}

TEST_F(SyncRepositoryTest, ARowThatFailsHoldsTheCursorJustBelowItWhileLaterChangesApply) {
    for (int i = 0; i < 4; ++i) phoneIncome(QStringLiteral("seed%1").arg(i));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    ASSERT_EQ(repository->getSyncMeta().lastSyncVersion, 4);

    await(phone->writeRow(QStringLiteral("sync_expenses"), Json{{"cloud_id", "exp-5"}, {"store", "Mart"}, {"amount", 5000.0}, {"category_id", "food"},
                                                               {"date", 1709251200000}}));
    // No store: the local table refuses it (NOT NULL).
    await(phone->writeRow(QStringLiteral("sync_expenses"), Json{{"cloud_id", "exp-6"}, {"amount", 1.0}, {"category_id", "food"}, {"date", 1709251200000}}));
    phoneIncome(QStringLiteral("v7"), QStringLiteral("inc-7"));
    ASSERT_EQ(versionOf(QStringLiteral("sync_expenses"), QStringLiteral("exp-5")), 5);
    ASSERT_EQ(versionOf(QStringLiteral("sync_expenses"), QStringLiteral("exp-6")), 6);
    ASSERT_EQ(versionOf(QStringLiteral("sync_incomes"), QStringLiteral("inc-7")), 7);

    const Result<SyncResult> result = await(repository->pullIncremental(true));
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.value().errors.size(), 1);
    EXPECT_TRUE(result.value().errors[0].startsWith(QStringLiteral("pull expenses v6: ")));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE cloud_id = 'exp-5'")).toInt(), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE id = 'inc-7'")).toInt(), 1);
    EXPECT_EQ(repository->getSyncMeta().lastSyncVersion, 5);
}

TEST_F(SyncRepositoryTest, AnEmptyPassIsFollowedByExactlyOneMore) {
    phoneIncome(QStringLiteral("seed"));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    struct Case {
        const char* name;
        bool changeFirst;
        int expectedReads;  // passes, each starting with a version snapshot
    };
    const Case cases[] = {{"nothing changed: one settle pass", false, 2}, {"a change: no second pass", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.changeFirst) phoneIncome(QStringLiteral("new"));
        backend().requestLog().clear();
        test::LogCapture logs;
        ASSERT_TRUE(await(repository->pullIncremental(true)).isSuccess());
        EXPECT_EQ(reads(QStringLiteral("sync_incomes"), /*snapshot=*/true), c.expectedReads);
        EXPECT_EQ(logs.count(QStringLiteral("settle retry 1/1")), c.expectedReads - 1);
    }
}

// The phone edits while the desktop reads: an income already read on the
// first of two pages (it moves to the end of the version order), then, once
// the expense table's read has ended, an expense and another income (that
// one's version reaches the income read's second page). Neither edit may be
// lost: the income arrives in the same pass, the expense at the latest in
// the next one, although the pass saw a version above it.
TEST_F(SyncRepositoryTest, PhoneEditsDuringAMultiPageReadAreNotLost) {
    struct Case {
        const char* name;
        bool incremental;
    };
    const Case cases[] = {{"full pull", false}, {"incremental pull", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().requestLog().setObserver({});
        for (const QString& table : {QStringLiteral("sync_incomes"), QStringLiteral("sync_expenses")}) {
            for (const Json& row : backend().rows(table)) backend().deleteRow(table, row);
        }
        db->execute(QStringLiteral("DELETE FROM incomes"));
        db->execute(QStringLiteral("DELETE FROM expenses"));
        repository->resetSyncMeta();
        std::vector<Json> incomes;
        for (int i = 0; i < 1500; ++i) {
            incomes.push_back(phone->writeRowNow(backend(), QStringLiteral("sync_incomes"),
                                                 Json{{"amount", 1000.0 + i}, {"date", 1709251200000}, {"memo", "seed"}}));
        }
        Json expense = phone->writeRowNow(backend(), QStringLiteral("sync_expenses"),
                                          Json{{"store", "Mart"}, {"amount", 5000.0}, {"category_id", "food"}, {"date", 1709251200000}});
        if (c.incremental) {
            ASSERT_TRUE(await(repository->pullAll()).isSuccess());
            // Every income changes again, so the next read of them spans two pages.
            for (Json& income : incomes) income = phone->writeRowNow(backend(), QStringLiteral("sync_incomes"), income);
        }
        const QString firstIncome = jsonString(incomes.front()["cloud_id"]);
        const QString lastIncome = jsonString(incomes.back()["cloud_id"]);

        int expenseReads = 0;
        int incomeReads = 0;
        int incomeReadsAtEdit = -1;
        backend().requestLog().setObserver([&](const devbackend::LoggedRequest& entry) {
            if (entry.method != "GET" || entry.query.contains(QStringLiteral("sync_version.desc"))) return;
            if (entry.path == QStringLiteral("/rest/v1/sync_expenses")) ++expenseReads;
            if (entry.path == QStringLiteral("/rest/v1/sync_incomes")) ++incomeReads;
            if (incomeReadsAtEdit >= 0 || expenseReads == 0 || incomeReads == 0) return;
            incomeReadsAtEdit = incomeReads;
            Json first = incomes.front();
            first["memo"] = "edited while read";
            phone->writeRowNow(backend(), QStringLiteral("sync_incomes"), first);
            expense["store"] = "Edited store";
            phone->writeRowNow(backend(), QStringLiteral("sync_expenses"), expense);
            Json last = incomes.back();
            last["memo"] = "edited after the expense";
            phone->writeRowNow(backend(), QStringLiteral("sync_incomes"), last);
        });
        const Result<SyncResult> pass = await(c.incremental ? repository->pullIncremental(true) : repository->pullAll());
        backend().requestLog().setObserver({});
        ASSERT_TRUE(pass.isSuccess()) << pass.message().toStdString();
        ASSERT_EQ(incomeReadsAtEdit, 1) << "the edits must fall between the two pages of the income read";
        auto memoOf = [&](const QString& id) { return db->queryValue(QStringLiteral("SELECT memo FROM incomes WHERE id = ?"), {id}).toString(); };
        EXPECT_EQ(memoOf(firstIncome), QStringLiteral("edited while read"));
        EXPECT_EQ(memoOf(lastIncome), QStringLiteral("edited after the expense"));
        EXPECT_EQ(liveLocal(QStringLiteral("incomes")), 1500);

        ASSERT_TRUE(await(repository->pullIncremental(true)).isSuccess());
        EXPECT_EQ(db->queryValue(QStringLiteral("SELECT store FROM expenses WHERE cloud_id = ?"), {jsonString(expense["cloud_id"])}).toString(),
                  QStringLiteral("Edited store"));
    }
}

TEST_F(SyncRepositoryTest, DirtyRowsAndTheSingleRecordArePushedAndCleared) {
    db->insert(QStringLiteral("incomes"), Row{{"id", "inc-d"}, {"amount", 1.0}, {"date", qint64(1709251200000)}, {"updated_at", "2024-03-01T09:00:00.000"},
                                              {"is_dirty", 1}});
    db->execute(QStringLiteral("DELETE FROM budgets"));
    for (int budget : {100, 200, 300}) {
        db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", budget}, {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 1}});
    }
    const Result<int> pushed = await(repository->pushDirty());
    ASSERT_TRUE(pushed.isSuccess()) << pushed.message().toStdString();
    EXPECT_EQ(pushed.value(), 2);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budgets WHERE is_dirty = 1")).toInt(), 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM incomes WHERE id = 'inc-d'")).toInt(), 0);
    const auto budgets = cloudRows(QStringLiteral("sync_budgets"));
    ASSERT_EQ(budgets.size(), 1u);
    EXPECT_EQ(budgets[0]["monthly_budget"], 300);
    EXPECT_EQ(budgets[0]["source_device"], "desktop");
}

TEST_F(SyncRepositoryTest, QueuedDeletionsAreRetriedAndOnesRestoredLocallyDropped) {
    const Json gone = phoneIncome(QStringLiteral("gone"));
    const Json back = phoneIncome(QStringLiteral("back"));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    SyncPushService::recordPendingDeleteRow(*db, QStringLiteral("sync_incomes"), jsonString(gone["cloud_id"]));
    SyncPushService::recordPendingDeleteRow(*db, QStringLiteral("sync_incomes"), jsonString(back["cloud_id"]));
    db->execute(QStringLiteral("UPDATE incomes SET deleted_at = '2024-03-01T09:00:00.000' WHERE id = ?"), {jsonString(gone["cloud_id"])});

    const int failing = backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .method = "PATCH"});
    ASSERT_EQ(await(repository->retryPendingDeletes()).value(), 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT retry_count FROM pending_deletes")).toInt(), 1);
    backend().faults().remove(failing);

    ASSERT_EQ(await(repository->retryPendingDeletes()).value(), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toInt(), 0);
    EXPECT_EQ(await(phone->liveRows(QStringLiteral("sync_incomes"))).size(), 1u);
}

TEST_F(SyncRepositoryTest, TheOwnerIsKeptWithTheDataSoLostPreferencesHandNothingOver) {
    phoneIncome(QStringLiteral("seed"));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT sync_user_id FROM sync_meta WHERE id = 1")).toString(), userId);
    // Writing the cursor (a reset included) leaves the owner as it stands.
    repository->resetSyncMeta();
    EXPECT_EQ(LocalDataOwner::read(*preferences, db.get()), userId);
    for (int i = 0; i < 5; ++i) {
        db->insert(QStringLiteral("incomes"), Row{{"id", QStringLiteral("unsent-%1").arg(i)}, {"amount", 1.0}, {"date", qint64(1709251200000)},
                                                  {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 1}});
    }

    // The preferences file is lost and another account signs in on this PC.
    auto freshPreferences = std::make_shared<Preferences>(folder.file(QStringLiteral("fresh.json")));
    auto other = signedInClient(QStringLiteral("other@example.com"));
    SyncRepository others({other.get(), [] { return kDeviceId; }, [this] { return db; }, freshPreferences});
    EXPECT_FALSE(others.localDataBelongsToCurrentUser());
    EXPECT_TRUE(repository->localDataBelongsToCurrentUser());

    // Nobody recorded at all: unsent rows are held back all the same.
    LocalDataOwner::clear(*preferences, db.get());
    EXPECT_FALSE(others.localDataBelongsToCurrentUser());
    EXPECT_FALSE(repository->localDataBelongsToCurrentUser());
    db->execute(QStringLiteral("DELETE FROM incomes"));
    EXPECT_TRUE(others.localDataBelongsToCurrentUser());  // nothing left to hand over
}

TEST_F(SyncRepositoryTest, ASecondStartWhileOneRunsIsRefusedAndAnotherAccountsRowsAreNotPushed) {
    writeDesktopSession();
    phoneIncome(QStringLiteral("seed"));
    SyncService& sync = syncService();
    auto first = test::startTask(sync.fullPull());
    const Result<SyncResult> second = await(sync.syncNow());
    ASSERT_TRUE(second.isFailure());
    EXPECT_EQ(second.message(), QStringLiteral("Sync in progress"));
    test::processEventsUntil([&] { return first->done; });
    ASSERT_TRUE(first->value->isSuccess());
    EXPECT_EQ(sync.status(), SyncStatus::synced);

    LocalDataOwner::record(*preferences, db.get(), QStringLiteral("someone-else"));
    db->insert(QStringLiteral("incomes"), Row{{"id", "inc-other"}, {"amount", 1.0}, {"date", qint64(1709251200000)},
                                              {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 1}});
    const Result<SyncResult> cycle = await(sync.syncNow());
    ASSERT_TRUE(cycle.isSuccess());
    EXPECT_EQ(cycle.value().errors.last(), SyncService::kOwnerMismatch);
    EXPECT_EQ(versionOf(QStringLiteral("sync_incomes"), QStringLiteral("inc-other")), -1);
    EXPECT_EQ(LocalDataOwner::read(*preferences), QStringLiteral("someone-else"));
}

// The application closing under a long pull: the repository goes while the
// pull waits between batches, and the pull ends there instead of going on
// over freed state.
TEST_F(SyncRepositoryTest, APullWhoseRepositoryIsGoneBetweenBatchesStopsThere) {
    expectThePullToStopWhenBetweenBatches([this] { repository.reset(); });
}

// A running task may keep the repository past the backend client (the
// start-up that made both closing under a pull): the pull stops at its next
// turn and the repository finds nobody signed in, rather than reading the
// freed client.
TEST_F(SyncRepositoryTest, APullWhoseBackendClientIsGoneBetweenBatchesStopsThere) {
    expectThePullToStopWhenBetweenBatches([this] { client.reset(); });
    EXPECT_FALSE(repository->isAuthenticated());
    EXPECT_EQ(repository->cloud(), nullptr);
}

}  // namespace
}  // namespace quillet
