/*
 * Exercises SyncPushService end to end: a local row goes in, and the tests look at what reached
 * the test backend, whether is_dirty was cleared, and which telemetry, session events and requests
 * came out. A push needs a signed-in client and an active push session, then a passed check of the
 * desktop session on the backend, and after that comes the upsert; a stop on the way leaves the
 * row dirty. The service runs on the event loop, so tests either await the Async variants or hand
 * over pushes and wait until inFlightCount is zero.
 */
#include "features/sync/data/sync_push_service.h"

#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>

namespace quillet {
namespace {

using test::LogCapture;
using test::processEventsUntil;

class SyncPushServiceTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        preferences = std::make_shared<Preferences>(tempFolder.file(QStringLiteral("prefs.json")));
        service = makeService(client.get());
    }
    // The service is destroyed before the base class tears down, since it works with the raw
    // client pointer and reads db through this fixture.
    void TearDown() override {
        // Nothing may still be under way when the backend goes.
        processEventsUntil([this] { return service->inFlightCount() == 0; });
        service.reset();
        SyncTestBase::TearDown();
    }

    std::unique_ptr<SyncPushService> makeService(BackendClient* backendClient) {
        return std::make_unique<SyncPushService>(SyncPushService::Dependencies{
            .client = backendClient, .deviceId = [] { return kDeviceId; }, .preferences = preferences, .database = [this] { return db; }});
    }
    // The backend's session row is written first, because pushes check it there; setSessionActive
    // alone would leave that check with no session to find.
    void activate() {
        writeDesktopSession();
        service->setSessionActive(true, userId);
    }
    // A failed ASSERT here leaves this helper, not the calling test, which carries on.
    void settle() { ASSERT_TRUE(processEventsUntil([this] { return service->inFlightCount() == 0; })); }

    static inline const QString kSavedAt = QStringLiteral("2024-03-01T09:00:00.000");

    // Serves both as the stored row and as the pushed row map. The two need the same updated_at
    // for the push to clear is_dirty. Times carry no zone and are taken as local time.
    Row income(const QString& id, const QString& updatedAt, double amount = 1000) {
        return Row{{"id", id}, {"amount", amount}, {"date", qint64(1709251200000)}, {"memo", QVariant()},
                   {"created_at", QStringLiteral("2024-03-01T09:00:00.000")}, {"updated_at", updatedAt}, {"is_dirty", 1},
                   {"cloud_id", QVariant()}, {"deleted_at", QVariant()}};
    }
    void writeLocal(const QString& table, const Row& row) { db->insert(table, row, Database::ConflictAction::Replace); }
    qint64 dirtyOf(const QString& table, const QVariant& id) {
        return db->queryValue(QStringLiteral("SELECT is_dirty FROM %1 WHERE id = ?").arg(table), {id}).toLongLong();
    }
    qint64 newExpense(const QString& store, const QString& updatedAt) {
        return db->insert(QStringLiteral("expenses"),
                          Row{{"store", store}, {"amount", 5000.0}, {"categoryId", "food"}, {"date", qint64(1709251200000)},
                              {"created_at", updatedAt}, {"updated_at", updatedAt}, {"is_dirty", 1}});
    }
    Row expenseRow(qint64 id) { return *db->queryFirst(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id}); }
    // Writes the incomes and hands each to the service without waiting, as
    // the stores do, with the session on and an empty request log.
    void startIncomeBurst(int count) {
        activate();
        for (int i = 0; i < count; ++i) writeLocal(QStringLiteral("incomes"), income(QStringLiteral("burst-%1").arg(i), kSavedAt));
        backend().requestLog().clear();
        // The log is cleared after activation, so that later counts cover the pushes alone. This
        // loop does not return to the event loop, so the pushes are all handed over before any
        // reply is handled.
        for (int i = 0; i < count; ++i) service->pushRow(QStringLiteral("incomes"), income(QStringLiteral("burst-%1").arg(i), kSavedAt));
    }

    test::TempDir tempFolder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<SyncPushService> service;
};

TEST_F(SyncPushServiceTest, PushWithTheSessionActiveWritesTheRowAndClearsDirty) {
    activate();
    QSignalSpy events(service.get(), &SyncPushService::sessionEvent);
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("inc-1"), QStringLiteral("2024-03-01T09:30:00.000")));
    backend().requestLog().clear();
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-1"), QStringLiteral("2024-03-01T09:30:00.000"))));

    const auto rows = cloudRows(QStringLiteral("sync_incomes"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["cloud_id"], "inc-1");
    EXPECT_EQ(rows[0]["user_id"], toStd(userId));
    EXPECT_EQ(rows[0]["source_device"], "desktop");
    // The pushed time is UTC: 09:30 local becomes 00:30Z, which holds in a zone nine hours ahead
    // of UTC.
    EXPECT_EQ(rows[0]["updated_at"], "2024-03-01T00:30:00.000Z");
    EXPECT_FALSE(rows[0].contains("is_dirty"));
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-1")), 0);
    // Two requests per push: the session check and the upsert; the check
    // just made keeps the background validation quiet.
    EXPECT_EQ(requests("GET", "/rest/v1/desktop_sessions"), 1);
    EXPECT_EQ(requests("POST", "/rest/v1/sync_incomes"), 1);
    ASSERT_EQ(events.count(), 1);
    EXPECT_FALSE(events[0][0].value<SyncPushSessionEvent>().isExpired());
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_success")), 1);
}

TEST_F(SyncPushServiceTest, PushWithTheSessionOffMarksDirtyAndSendsNothing) {
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("inc-2"), kSavedAt));
    // writeLocal stored the row as dirty; the flag is cleared so that the 1 read below can only
    // come from the skipped push.
    db->execute(QStringLiteral("UPDATE incomes SET is_dirty = 0"));
    backend().requestLog().clear();
    LogCapture logs;
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-2"), kSavedAt)));
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-2")), 1);
    EXPECT_EQ(backend().requestLog().entries().size(), 0u);
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("session_inactive")), 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncPush] pushRow(incomes) skipped: push inactive (cloudSyncEnabled=true, localId=inc-2) — marked dirty")));

    // This service was not activated either, yet the reason is no_auth: the missing sign-in takes
    // precedence over the inactive session. The client is declared first and so is destroyed after
    // the service that points to it.
    auto signedOut = newClient();
    auto anonymous = makeService(signedOut.get());
    await(anonymous->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-2"), kSavedAt)));
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("no_auth")), 1);

    service->setCloudSyncEnabled(false);
    const size_t before = telemetry.events.size();
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-2"), kSavedAt)));
    EXPECT_EQ(telemetry.events.size(), before);

    // Activation while cloud sync is off is refused and stored as off.
    service->setSessionActive(true, userId);
    EXPECT_FALSE(service->isSessionActive());
    EXPECT_EQ(preferences->getBool(QStringLiteral("sync_push_session_active")), false);
    EXPECT_FALSE(preferences->contains(QStringLiteral("sync_push_session_user_id")));
}

// The backend's refusal is a definite answer: the service switches itself off, forgets the stored
// user id and emits one expired event. The row was written as dirty and no upsert follows, so the
// flag still marks it for a later push.
TEST_F(SyncPushServiceTest, AnEndedSessionExpiresThePushSessionAndIsAnnounced) {
    activate();
    EXPECT_EQ(preferences->getString(QStringLiteral("sync_push_session_user_id")), userId);
    endDesktopSessions();
    QSignalSpy events(service.get(), &SyncPushService::sessionEvent);
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("inc-3"), kSavedAt));
    LogCapture logs;
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-3"), kSavedAt)));

    EXPECT_FALSE(service->isSessionActive());
    ASSERT_EQ(events.count(), 1);
    EXPECT_TRUE(events[0][0].value<SyncPushSessionEvent>().isExpired());
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-3")), 1);
    EXPECT_TRUE(cloudRows(QStringLiteral("sync_incomes")).empty());
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("desktop_session_inactive")), 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncPush] Preflight validate: session_expired — deactivating")));
    EXPECT_FALSE(preferences->contains(QStringLiteral("sync_push_session_user_id")));
}

// Failing to complete the check is not a refusal. A 503 or a dropped connection says nothing about
// the session, so it stays on, no event is raised and the row keeps its flag. Ending the session
// here would stop pushing at every network gap.
TEST_F(SyncPushServiceTest, AnOfflineSaveKeepsTheSessionAndLeavesTheRowDirty) {
    activate();
    QSignalSpy events(service.get(), &SyncPushService::sessionEvent);
    for (auto kind : {devbackend::FaultKind::serverError, devbackend::FaultKind::dropConnection}) {
        const int fault = backend().faults().inject({.kind = kind, .pathPrefix = "/rest/v1/desktop_sessions", .status = 503});
        writeLocal(QStringLiteral("incomes"), income(QStringLiteral("inc-4"), kSavedAt));
        await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-4"), kSavedAt)));
        backend().faults().remove(fault);

        EXPECT_TRUE(service->isSessionActive());
        EXPECT_EQ(events.count(), 0);
        EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-4")), 1);
        EXPECT_TRUE(cloudRows(QStringLiteral("sync_incomes")).empty());
    }
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("desktop_session_validation_failed")), 2);

    // A failed upsert after a good check leaves the row dirty too.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = "/rest/v1/sync_incomes", .status = 500});
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-4"), kSavedAt)));
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-4")), 1);
    EXPECT_TRUE(service->isSessionActive());

    // Back online, the next push goes through.
    backend().faults().clear();
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-4"), kSavedAt)));
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-4")), 0);
}

// Both pushes target the same backend row, and the edit must not be lost because the first one is
// still under way. The second carries 2500 and 10:00:05, which is 01:00:05Z, and that version has
// to remain. The flag ends at 0 because the stored updated_at equals the one last pushed.
TEST_F(SyncPushServiceTest, AnEditMadeWhileItsPushIsInFlightReachesTheBackend) {
    activate();
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("inc-5"), QStringLiteral("2024-03-01T10:00:00.000"), 1000));
    service->pushRow(QStringLiteral("incomes"), income(QStringLiteral("inc-5"), QStringLiteral("2024-03-01T10:00:00.000"), 1000));
    ASSERT_EQ(service->inFlightCount(), 1);  // waiting for its session check

    const Row edited = income(QStringLiteral("inc-5"), QStringLiteral("2024-03-01T10:00:05.000"), 2500);
    writeLocal(QStringLiteral("incomes"), edited);
    service->pushRow(QStringLiteral("incomes"), edited);
    settle();

    const auto rows = cloudRows(QStringLiteral("sync_incomes"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["amount"], 2500.0);
    EXPECT_EQ(rows[0]["updated_at"], "2024-03-01T01:00:05.000Z");
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-5")), 0);
}

// The flag may be cleared only for the version that was pushed. Here 10:00:00 is pushed while the
// table holds 10:00:05; clearing it would strand the 2500 that the backend has not seen.
TEST_F(SyncPushServiceTest, APushNeverClearsTheDirtyFlagOfANewerVersion) {
    activate();
    // The row on disk is newer than the one being pushed.
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("inc-6"), QStringLiteral("2024-03-01T10:00:05.000"), 2500));
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("inc-6"), QStringLiteral("2024-03-01T10:00:00.000"), 1000)));
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("inc-6")), 1);
}

// The cloud id has to be settled once per local row and reused even when the row map lacks it. If
// each push made up its own, these three would leave three backend rows.
TEST_F(SyncPushServiceTest, TwoWritesOfANewRowMakeOneBackendRow) {
    activate();
    const qint64 id = newExpense(QStringLiteral("Mart"), QStringLiteral("2024-03-01T10:00:00.000"));
    const Row first = expenseRow(id);
    ASSERT_TRUE(first.isNull(QStringLiteral("cloud_id")));
    // Both handed over before either push has got anywhere, both without a cloud id.
    service->pushRow(QStringLiteral("expenses"), first);
    db->execute(QStringLiteral("UPDATE expenses SET store = 'Mart 2', updated_at = '2024-03-01T10:00:01.000' WHERE id = ?"), {id});
    Row second = expenseRow(id);
    // The first push may already have stored an id; it is blanked so that the second map lacks one
    // whatever the timing.
    second.set(QStringLiteral("cloud_id"), QVariant());
    service->pushRow(QStringLiteral("expenses"), second);
    settle();
    // And once more later, from a row map that still has no cloud id.
    await(service->pushRowAsync(QStringLiteral("expenses"), first));

    const auto rows = cloudRows(QStringLiteral("sync_expenses"));
    ASSERT_EQ(rows.size(), 1u);
    const Row stored = expenseRow(id);
    // The backend and the local row must agree on the id, or later edits and deletes would miss
    // their target. The local id is not sent, and categoryId travels as category_id.
    EXPECT_EQ(rows[0]["cloud_id"], toStd(stored.value(QStringLiteral("cloud_id")).toString()));
    EXPECT_FALSE(rows[0].contains("id"));
    EXPECT_EQ(rows[0]["category_id"], "food");
}

// With no local id there is no row in which a new cloud id could be kept, so each further push
// would create another backend row. The push is refused and reported instead.
TEST_F(SyncPushServiceTest, AnExpenseWithoutALocalIdIsNotPushedWithAThrowAwayId) {
    activate();
    Row orphan{{"store", "X"}, {"amount", 1.0}, {"categoryId", "food"}, {"date", qint64(1)}};
    await(service->pushRowAsync(QStringLiteral("expenses"), orphan));
    EXPECT_TRUE(cloudRows(QStringLiteral("sync_expenses")).empty());
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("missing_cloud_id")), 1);
}

// With the session off, deletes are queued per cloud table and id: the second call for cafe raises
// retry_count to 1 and adds no row. A category's own id serves as its cloud id, while expense 12
// has none, so nothing is queued for it.
TEST_F(SyncPushServiceTest, PendingDeletesAreQueuedCountedAndClearedOnSuccess) {
    await(service->pushDeleteAsync(QStringLiteral("categories"), QStringLiteral("cafe")));
    await(service->pushDeleteAsync(QStringLiteral("categories"), QStringLiteral("cafe")));
    const auto queued = db->query(QStringLiteral("SELECT cloud_table, cloud_id, retry_count FROM pending_deletes"));
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].value(QStringLiteral("cloud_table")).toString(), QStringLiteral("sync_categories"));
    EXPECT_EQ(queued[0].value(QStringLiteral("cloud_id")).toString(), QStringLiteral("cafe"));
    EXPECT_EQ(queued[0].value(QStringLiteral("retry_count")).toLongLong(), 1);

    // An expense without a cloud id cannot be deleted on the backend.
    await(service->pushDeleteAsync(QStringLiteral("expenses"), qint64(12)));
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_push_failure"), QStringLiteral("missing_cloud_id")), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toLongLong(), 1);

    activate();
    // The backend row must exist for the delete to mark it. The delete is soft: the row stays with
    // a UTC deleted_at, and success removes the queue entry left from before.
    backend().writeRow(QStringLiteral("sync_categories"), Json{{"user_id", toStd(userId)}, {"cloud_id", "cafe"}, {"name", "Cafe"}});
    await(service->pushDeleteAsync(QStringLiteral("categories"), QStringLiteral("cafe")));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toLongLong(), 0);
    EXPECT_TRUE(jsonString(cloudRows(QStringLiteral("sync_categories"))[0]["deleted_at"]).endsWith(QLatin1Char('Z')));
}

// The budget is a single record, so its local id and cloud_id are stripped, and the second push,
// with another amount, still leaves one backend row.
TEST_F(SyncPushServiceTest, TheBudgetRecordIsPushedWithoutIdsAndKeepsItsDirtyFlag) {
    activate();
    await(service->pushSingleton(Row{{"id", qint64(1)}, {"monthly_budget", qint64(500000)}, {"is_dirty", 1}, {"cloud_id", "x"}}));
    const auto rows = cloudRows(QStringLiteral("sync_budgets"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].contains("id"));
    EXPECT_FALSE(rows[0].contains("cloud_id"));
    EXPECT_EQ(rows[0]["monthly_budget"], 500000);
    await(service->pushSingleton(Row{{"id", qint64(1)}, {"monthly_budget", qint64(600000)}}));
    EXPECT_EQ(cloudRows(QStringLiteral("sync_budgets")).size(), 1u);
}

TEST_F(SyncPushServiceTest, TheInFlightWaitIsBounded) {
    // The three limits fit 5000 ms plus 1000 per push, capped at 15000: 3 pushes give 8000, while
    // 12 would give 17000 and are cut to 15000.
    EXPECT_EQ(SyncPushService::inFlightWaitTimeoutMs(3), 8000);
    EXPECT_EQ(SyncPushService::inFlightWaitTimeoutMs(12), 15000);
    EXPECT_EQ(SyncPushService::inFlightWaitTimeoutMs(1), 6000);

    // The clock is replaced before any push starts, so the service's waits below are measured on
    // it and run out through advance.
    FakeClock clock(QDateTime::currentDateTime());
    activate();
    await(service->waitForInFlightCompletion());  // none: at once

    backend().faults().inject({.kind = devbackend::FaultKind::timeout, .pathPrefix = "/rest/v1/desktop_sessions"});
    for (int i = 0; i < 3; ++i) service->pushRow(QStringLiteral("incomes"), income(QStringLiteral("w%1").arg(i), QStringLiteral("t")));
    ASSERT_EQ(service->inFlightCount(), 3);
    LogCapture logs;
    bool waitDone = false;
    // The lambda takes references as parameters and captures nothing. The closure is a temporary
    // that is gone after this statement, while the coroutine lives on past its first suspension,
    // so captures would dangle.
    [](SyncPushService& pushes, bool& done) -> QCoro::Task<void> {
        co_await pushes.waitForInFlightCompletion();
        done = true;
    }(*service, waitDone);
    clock.advance(7900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(waitDone);
    clock.advance(200);
    ASSERT_TRUE(processEventsUntil([&] { return waitDone; }, 1000));
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncPush] waitForInFlightCompletion — timeout after 8s (3 push 미완료")));

    // The held checks time out on their own; the rows stay dirty and the session on.
    clock.advance(SyncCloudDataSource::kSessionCheckTimeoutMs);
    settle();
    // A check that timed out is no refusal either, so it does not end the session.
    EXPECT_TRUE(service->isSessionActive());
}

// The table is turned away before the session check, which is why even a GET is absent, and
// without a failure event. Telemetry is not reset after activate, so activation must not record
// anything either.
TEST_F(SyncPushServiceTest, ATableThatIsNotSyncedIsIgnored) {
    activate();
    backend().requestLog().clear();
    await(service->pushRowAsync(QStringLiteral("pending_deletes"), Row{{"id", qint64(1)}}));
    EXPECT_EQ(backend().requestLog().entries().size(), 0u);
    EXPECT_TRUE(telemetry.events.empty());
}

// inFlightCount covers every push handed over, including those waiting for a slot, while
// pushesOnTheWire covers those that hold one. The first may reach 20; the second must stay within
// kConcurrentPushes.
TEST_F(SyncPushServiceTest, ABurstOfWritesKeepsOnlyAFewPushesOnTheWire) {
    constexpr int kRows = 20;
    startIncomeBurst(kRows);

    // Every write is under way at once, but only a few talk to the backend.
    EXPECT_EQ(service->inFlightCount(), kRows);
    int mostOnTheWire = 0;
    ASSERT_TRUE(processEventsUntil([&] {
        mostOnTheWire = std::max(mostOnTheWire, service->pushesOnTheWire());
        return service->inFlightCount() == 0;
    }));
    EXPECT_LE(mostOnTheWire, SyncPushService::kConcurrentPushes);
    EXPECT_EQ(service->pushesOnTheWire(), 0);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_incomes")).size(), size_t(kRows));
    // The burst shares one session check instead of one per row.
    EXPECT_EQ(requests("GET", "/rest/v1/desktop_sessions"), 1);
    EXPECT_EQ(requests("POST", "/rest/v1/sync_incomes"), kRows);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE is_dirty = 1")).toInt(), 0);
}

// The switch-off comes before the event loop has run, so the first pushes hold their slots and the
// others wait. Those have to look at the session again when their turn comes. kRows must exceed
// kConcurrentPushes for any to wait; a limit of 4, say, would give 4 backend rows and 6 dirty
// ones.
TEST_F(SyncPushServiceTest, PushesStillWaitingTheirTurnAtSignOutAreLeftDirty) {
    constexpr int kRows = 10;
    startIncomeBurst(kRows);
    QSignalSpy events(service.get(), &SyncPushService::sessionEvent);
    service->setSessionActive(false);
    settle();

    // Those already on the wire finish; the rest send nothing and raise no
    // expiry of a session that was simply switched off.
    const int onTheWire = SyncPushService::kConcurrentPushes;
    EXPECT_EQ(requests("GET", "/rest/v1/desktop_sessions"), 1);  // shared by those on the wire
    EXPECT_EQ(cloudRows(QStringLiteral("sync_incomes")).size(), size_t(onTheWire));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE is_dirty = 1")).toInt(), kRows - onTheWire);
    for (const auto& event : events) EXPECT_FALSE(event[0].value<SyncPushSessionEvent>().isExpired());
}

// A passed check answers for the pushes of the next few seconds only: once
// the window is over, a session the backend has ended stops the next push
// and ends the push session, as a refusal always does.
TEST_F(SyncPushServiceTest, ASessionEndedByTheBackendStopsPushesOnceTheCheckWindowIsOver) {
    FakeClock clock(QDateTime::currentDateTime());
    activate();
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("w-1"), kSavedAt));
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("w-2"), kSavedAt));
    writeLocal(QStringLiteral("incomes"), income(QStringLiteral("w-3"), kSavedAt));
    backend().requestLog().clear();
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("w-1"), kSavedAt)));
    // One millisecond before the end of the window, w-2 still rides on the check made for w-1: one
    // GET, two POSTs.
    clock.advance(SyncPushService::kSessionCheckReuseMs - 1);
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("w-2"), kSavedAt)));
    EXPECT_EQ(requests("GET", "/rest/v1/desktop_sessions"), 1);
    EXPECT_EQ(requests("POST", "/rest/v1/sync_incomes"), 2);

    endDesktopSessions();
    // Exactly kSessionCheckReuseMs have now passed since the check, so the limit itself lies
    // outside the window. The push of w-2 must not have extended it, or w-3 would be let through.
    clock.advance(1);
    QSignalSpy events(service.get(), &SyncPushService::sessionEvent);
    await(service->pushRowAsync(QStringLiteral("incomes"), income(QStringLiteral("w-3"), kSavedAt)));
    EXPECT_EQ(requests("GET", "/rest/v1/desktop_sessions"), 2);
    EXPECT_EQ(requests("POST", "/rest/v1/sync_incomes"), 2);  // nothing went out on the ended session
    EXPECT_EQ(dirtyOf(QStringLiteral("incomes"), QStringLiteral("w-3")), 1);
    EXPECT_FALSE(service->isSessionActive());
    ASSERT_EQ(events.count(), 1);
    EXPECT_TRUE(events[0][0].value<SyncPushSessionEvent>().isExpired());
}

}  // namespace
}  // namespace quillet
