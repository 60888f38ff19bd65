// A sync cycle against the development backend where it used to go wrong:
// the session check without an answer, a row that has no cloud id yet, and
// the two push paths meeting on one row.
#include "data/legacy_data_repairs.h"
#include "features/challenge/data/challenge_data_sources.h"
#include "features/challenge/domain/savings_calculator_service.h"
#include "features/challenge/domain/streak_tracking_service.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/data/sync_service.h"

#include "core/constants/network_messages.h"
#include "data/expense_database.h"
#include "support/database_test_env.h"
#include "support/phone_simulator.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

class SyncCycleTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{
            .client = client.get(), .deviceId = [] { return kDeviceId; }, .preferences = preferences, .database = [this] { return db; }});
        SyncRepository::Dependencies dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, preferences};
        dependencies.pushService = push.get();
        repository = std::make_shared<SyncRepository>(std::move(dependencies));
        service = std::make_shared<SyncService>(repository, push, nullptr);
        writeDesktopSession();
        push->setSessionActive(true, userId);
        // What the login that opened this session recorded.
        LocalDataOwner::record(*preferences, db.get(), userId);
    }
    void TearDown() override {
        service.reset();
        repository.reset();
        push.reset();
        SyncTestBase::TearDown();
    }
    void writeDirtyIncome(const QString& id) {
        db->insert(QStringLiteral("incomes"), Row{{"id", id}, {"amount", 1200.0}, {"date", qint64(1709251200000)},
                                                  {"created_at", "2024-03-01T09:00:00.000"}, {"updated_at", "2024-03-01T09:00:00.000"},
                                                  {"is_dirty", 1}});
    }
    int dirtyIncomes() { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE is_dirty = 1")).toInt(); }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncPushService> push;
    std::shared_ptr<SyncRepository> repository;
    std::shared_ptr<SyncService> service;
};

TEST_F(SyncCycleTest, OfflineFailsTheSyncKeepsTheSessionAndTheNextSyncPushesWhatWasDirty) {
    QSignalSpy events(push.get(), &SyncPushService::sessionEvent);
    writeDirtyIncome(QStringLiteral("inc-offline"));

    const int offline = backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection});
    const Result<SyncResult> failed = await(service->syncNow());
    backend().faults().remove(offline);

    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.message(), kNetworkUnstableMessage);
    EXPECT_EQ(service->status(), SyncStatus::error);
    EXPECT_TRUE(push->isSessionActive());
    EXPECT_EQ(events.count(), 0);  // no expiry: the window shows no activation overlay
    EXPECT_TRUE(preferences->boolValue(QStringLiteral("sync_push_session_active")));
    EXPECT_EQ(dirtyIncomes(), 1);
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_blocked")), 1);

    const Result<SyncResult> back = await(service->syncNow());
    ASSERT_TRUE(back.isSuccess()) << back.message().toStdString();
    EXPECT_EQ(service->status(), SyncStatus::synced);
    EXPECT_EQ(dirtyIncomes(), 0);
    ASSERT_EQ(cloudRows(QStringLiteral("sync_incomes")).size(), 1u);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_incomes"))[0]["cloud_id"], "inc-offline");
}

TEST_F(SyncCycleTest, ADefiniteAnswerEndsThePushSessionAndTouchesNoData) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
    };
    const std::vector<Case> cases{
        {"ended on the phone", [this] { endDesktopSessions(); }, QStringLiteral("session_expired")},
        {"expired", [this] {
             endDesktopSessions();
             writeDesktopSession(-60);
         }, QStringLiteral("session_expired")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDesktopSession();
        push->setSessionActive(true, userId);
        writeDirtyIncome(QStringLiteral("inc-") + QString::fromLatin1(c.name));
        c.arrange();
        QSignalSpy events(push.get(), &SyncPushService::sessionEvent);
        const SyncStatus before = service->status();

        const Result<SyncResult> result = await(service->syncNow());
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.message(), c.message);
        EXPECT_EQ(service->status(), before);
        EXPECT_FALSE(push->isSessionActive());
        ASSERT_EQ(events.count(), 1);
        EXPECT_TRUE(events[0][0].value<SyncPushSessionEvent>().isExpired());
        EXPECT_TRUE(cloudRows(QStringLiteral("sync_incomes")).empty());
    }
}

// Cloud ids cannot be saved (a trigger refuses them): the dirty push sends
// nothing for the row rather than a throw-away id, and once ids can be saved
// exactly one backend row appears, however often the push runs.
TEST_F(SyncCycleTest, ARowWithoutASavedCloudIdStaysDirtyAndIsSentOnceLater) {
    db->exec(QStringLiteral("CREATE TRIGGER refuse_cloud_id BEFORE UPDATE OF cloud_id ON expenses "
                            "BEGIN SELECT RAISE(ABORT, 'cloud id refused'); END"));
    const qint64 id = db->insert(QStringLiteral("expenses"),
                                 Row{{"store", "Bakery"}, {"amount", 4500.0}, {"categoryId", "food"}, {"date", qint64(1709251200000)},
                                     {"created_at", "2024-03-01T09:00:00.000"}, {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 1}});
    for (int pass = 0; pass < 2; ++pass) {
        const Result<int> refused = await(repository->pushDirty());
        ASSERT_TRUE(refused.isFailure());
        EXPECT_TRUE(refused.message().contains(QStringLiteral("missing_cloud_id"))) << refused.message().toStdString();
    }
    EXPECT_TRUE(cloudRows(QStringLiteral("sync_expenses")).empty());
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM expenses WHERE id = ?"), {id}).toInt(), 1);

    db->exec(QStringLiteral("DROP TRIGGER refuse_cloud_id"));
    ASSERT_TRUE(await(repository->pushDirty()).isSuccess());
    ASSERT_TRUE(await(repository->pushDirty()).isSuccess());
    const auto rows = cloudRows(QStringLiteral("sync_expenses"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["cloud_id"], toStd(db->queryValue(QStringLiteral("SELECT cloud_id FROM expenses WHERE id = ?"), {id}).toString()));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM expenses WHERE id = ?"), {id}).toInt(), 0);
}

// One push of a row at a time across both paths: a row whose per-row push is
// under way is left to it by the dirty push, and a write made while the
// dirty push sends a row is pushed after it, so the newest version lands last.
TEST_F(SyncCycleTest, ThePerRowPushAndTheDirtyPushNeverSendOneRowSideBySide) {
    const auto income = [](const QString& updatedAt, double amount) {
        return Row{{"id", "inc-race"}, {"amount", amount}, {"date", qint64(1709251200000)}, {"created_at", "2024-03-01T09:00:00.000"},
                   {"updated_at", updatedAt}, {"is_dirty", 1}};
    };
    const auto store = [&](const Row& row) { db->insert(QStringLiteral("incomes"), row, Database::ConflictAction::Replace); };
    const auto posts = [&] { return requests("POST", QStringLiteral("/rest/v1/sync_incomes")); };
    const auto settle = [&] { return test::processEventsUntil([&] { return push->inFlightCount() == 0; }); };

    // The per-row push runs first: the dirty push leaves the row to it.
    store(income(QStringLiteral("2024-03-01T10:00:00.000"), 1000));
    backend().requestLog().clear();
    push->pushRow(QStringLiteral("incomes"), income(QStringLiteral("2024-03-01T10:00:00.000"), 1000));
    ASSERT_TRUE(await(repository->pushDirty()).isSuccess());
    ASSERT_TRUE(settle());
    EXPECT_EQ(posts(), 1);

    // The dirty push runs first: the newer write waits for it, then goes.
    store(income(QStringLiteral("2024-03-01T11:00:00.000"), 2000));
    backend().requestLog().clear();
    auto dirtyPush = test::startTask(repository->pushDirty());
    store(income(QStringLiteral("2024-03-01T12:00:00.000"), 3000));
    push->pushRow(QStringLiteral("incomes"), income(QStringLiteral("2024-03-01T12:00:00.000"), 3000));
    EXPECT_EQ(push->inFlightCount(), 0);  // waiting for the dirty push, not on the wire beside it
    ASSERT_TRUE(test::processEventsUntil([&] { return dirtyPush->done; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(posts(), 2);
    const auto rows = cloudRows(QStringLiteral("sync_incomes"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["amount"], 3000);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM incomes WHERE id = 'inc-race'")).toInt(), 0);
}

// A category renamed on this PC reaches the backend with its change time,
// at once while the push session is on, else with the next sync; the
// phone's older edit does not undo it here.
TEST_F(SyncCycleTest, ACategoryRenameReachesTheBackendAndOutlivesAnOlderPhoneEdit) {
    ExpenseDatabase& categories = ExpenseDatabase::instance();
    categories.setRowPushTarget(push.get());
    const auto rename = [&](const QString& name) {
        Category food = *await(categories.getCategoryById(QStringLiteral("food")));
        food.name = name;
        await(categories.updateCategory(food));
    };
    const auto backendFood = [&]() -> Json {
        for (const Json& row : cloudRows(QStringLiteral("sync_categories")))
            if (row.value("cloud_id", Json()) == "food") return row;
        return Json();
    };
    const auto localName = [&] { return db->queryValue(QStringLiteral("SELECT name FROM categories WHERE id = 'food'")).toString(); };

    rename(QStringLiteral("Groceries"));
    ASSERT_TRUE(test::processEventsUntil([&] { return push->inFlightCount() == 0; }));
    ASSERT_FALSE(backendFood().is_null());
    EXPECT_EQ(backendFood()["name"], "Groceries");
    EXPECT_FALSE(backendFood().value("updated_at", Json()).is_null());
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM categories WHERE id = 'food'")).toInt(), 0);

    push->setSessionActive(false);
    rename(QStringLiteral("Market"));
    EXPECT_EQ(backendFood()["name"], "Groceries");
    push->setSessionActive(true, userId);
    ASSERT_TRUE(await(service->syncNow()).isSuccess());
    EXPECT_EQ(backendFood()["name"], "Market");

    // The phone reads the new name.
    auto phone = phoneOfTheUser();
    bool phoneSeesTheRename = false;
    for (const Json& row : await(phone->liveRows(QStringLiteral("sync_categories"))))
        phoneSeesTheRename |= row.value("cloud_id", Json()) == "food" && row.value("name", Json()) == "Market";
    EXPECT_TRUE(phoneSeesTheRename);

    Json older = backendFood();
    older["name"] = "Phone's older name";
    older.erase("sync_version");
    await(phone->writeRow(QStringLiteral("sync_categories"), older, QDateTime::currentMSecsSinceEpoch() - 3'600'000));
    ASSERT_TRUE(await(service->syncNow()).isSuccess());
    EXPECT_EQ(localName(), QStringLiteral("Market"));
    categories.setRowPushTarget(nullptr);
}

// No-spend days and statistics reach the desktop only by pulls; the
// start-up reset of the streak counters stays local.
TEST_F(SyncCycleTest, ThePhonesNoSpendDaysAndStreakArriveAndTheStartUpResetStaysLocal) {
    auto phone = phoneOfTheUser();
    const QDateTime day1(QDate(2025, 6, 9), QTime(0, 0));
    const QDateTime day2(QDate(2025, 6, 10), QTime(0, 0));
    await(phone->writeRow(QStringLiteral("sync_no_spend_days"), Json{{"date", day1.toMSecsSinceEpoch()}, {"daily_budget_saved", 12000}}));
    await(phone->writeRow(QStringLiteral("sync_no_spend_days"), Json{{"date", day2.toMSecsSinceEpoch()}, {"daily_budget_saved", 8000}}));
    await(phone->writeRow(QStringLiteral("sync_user_stats"),
                          Json{{"current_streak", 2}, {"best_streak", 5}, {"last_ended_streak", 4},
                               {"last_no_spend_date", day2.toMSecsSinceEpoch()}, {"consecutive_over_budget_days", 0}}));
    const Result<SyncResult> pulled = await(service->syncNow());
    ASSERT_TRUE(pulled.isSuccess()) << pulled.message().toStdString();

    auto days = std::make_shared<NoSpendDayRepositoryImpl>();
    auto streaks = std::make_shared<StreakRepositoryImpl>();
    ASSERT_EQ(days->getByMonth(2025, 6).value().size(), 2);
    EXPECT_EQ(days->getByMonth(2025, 6).value().first().date, day1);
    SavingsCalculatorService savings(days, std::make_shared<StreakTrackingService>(streaks));
    EXPECT_EQ(savings.calculateCurrentStreakSavings().value(), 20000);
    EXPECT_EQ(streaks->getUserStats().value()->bestStreak, 5);

    // The next start resets the counters locally and marks nothing dirty, so
    // no sync sends them over the phone's.
    LegacyDataRepairs::normalizeStaleStreakCounters(*db);
    EXPECT_EQ(streaks->getUserStats().value()->currentStreak, 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM user_stats WHERE is_dirty = 1")).toInt(), 0);
    ASSERT_TRUE(await(service->syncNow()).isSuccess());
    const std::vector<Json> cloud = cloudRows(QStringLiteral("sync_user_stats"));
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(jsonNumber(cloud[0].value("current_streak", Json())), 2);
    EXPECT_EQ(jsonNumber(cloud[0].value("last_ended_streak", Json())), 4);
}

}  // namespace
}  // namespace quillet
