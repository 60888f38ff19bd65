// What happens right after a sign-in: the first synchronisation chosen from
// what the local database holds, and the cloud-sync setting it relies on.
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/post_login_sync_orchestrator.h"

#include "core/database/database.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/data/sync_service.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "platform/prefs/preferences.h"
#include "support/await_task.h"
#include "support/phone_simulator.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

// Wires the real sync classes around one preferences file: the orchestrator drives the service,
// the service uses the repository and the push service, and the settings notifier shares all three
// stores. Two counters record what would otherwise reach the user, the merge question and the
// deactivation of the desktop.
class PostLoginSyncTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        // Without this row a session check for the device answers sessionExpired.
        writeDesktopSession();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{
            .client = client.get(), .deviceId = [] { return kDeviceId; }, .preferences = preferences, .database = [this] { return db; }});
        SyncRepository::Dependencies dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, preferences};
        // A raw pointer: the repository does not keep the push service alive, so push has to
        // outlast it.
        dependencies.pushService = push.get();
        repository = std::make_shared<SyncRepository>(std::move(dependencies));
        service = std::make_shared<SyncService>(repository, push, nullptr);
        // Replaces the real deactivation with a counter, so that a test can show it was not
        // called.
        settings = std::make_shared<CloudSyncSettingsNotifier>(repository, preferences, push, [this]() -> QCoro::Task<void> {
            ++deactivations;
            co_return;
        });
        orchestrator = std::make_shared<PostLoginSyncOrchestrator>(service, preferences, settings);
        // The signal is only counted; nobody answers the question, so it stays open until a test
        // moves on.
        QObject::connect(orchestrator.get(), &PostLoginSyncOrchestrator::firstLoginDialogRequired, [this] { ++dialogs; });
        phone = phoneOfTheUser();
    }
    void TearDown() override {
        // Released in the reverse of the order they were built in, and before the base class tears
        // down the client and database they use. The repository goes before push because it holds
        // a raw pointer to it.
        orchestrator.reset();
        settings.reset();
        service.reset();
        repository.reset();
        push.reset();
        SyncTestBase::TearDown();
    }

    // Written by the simulated phone, so the row exists on the backend only and appears in the
    // local database just when a pull brings it.
    void phoneIncome(const QString& memo) {
        await(phone->writeRow(QStringLiteral("sync_incomes"), Json{{"amount", 1000.0}, {"date", 1709251200000}, {"memo", toStd(memo)}}));
    }
    // Inserts straight into the table instead of using a repository, so that the test itself sets
    // is_dirty. The default is a clean row.
    void localIncome(const QString& id, bool dirty = false) {
        db->insert(QStringLiteral("incomes"), Row{{"id", id}, {"amount", 500.0}, {"date", qint64(1709251200000)},
                                                  {"created_at", "2024-03-01T09:00:00.000"}, {"updated_at", "2024-03-01T09:00:00.000"},
                                                  {"is_dirty", dirty ? 1 : 0}});
    }
    // Leaves out soft-deleted rows, so the number is what a user would still see.
    int liveIncomes() { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE deleted_at IS NULL")).toInt(); }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncPushService> push;
    std::shared_ptr<SyncRepository> repository;
    std::shared_ptr<SyncService> service;
    std::shared_ptr<CloudSyncSettingsNotifier> settings;
    std::shared_ptr<PostLoginSyncOrchestrator> orchestrator;
    std::unique_ptr<test::PhoneSimulator> phone;
    int dialogs = 0;
    int deactivations = 0;
};

TEST_F(PostLoginSyncTest, AFirstLoginIntoAnEmptyDatabasePullsEverythingAndRecordsTheDecision) {
    phoneIncome(QStringLiteral("salary"));
    phoneIncome(QStringLiteral("bonus"));

    // True means that the synchronisation ran; the tests below get false when the user has to be
    // asked first.
    EXPECT_TRUE(await(orchestrator->trigger(userId)));

    EXPECT_EQ(liveIncomes(), 2);
    EXPECT_EQ(dialogs, 0);
    EXPECT_GT(repository->getSyncMeta().lastSyncVersion, 0);
    // The decision is recorded although no question was asked, because an empty database leaves
    // nothing to merge.
    EXPECT_TRUE(preferences->getInt(PostLoginSyncOrchestrator::kMergeDecidedAtKey).has_value());
    EXPECT_FALSE(preferences->boolValue(PostLoginSyncOrchestrator::kMergePendingKey));
    EXPECT_EQ(preferences->getBool(CloudSyncSettingsNotifier::kEnabledKey), std::optional<bool>(true));
}

TEST_F(PostLoginSyncTest, AFirstLoginWithLocalRowsAsksFirstAndPullsNothingUntilDecided) {
    phoneIncome(QStringLiteral("salary"));
    // The row is clean, which shows that the mere presence of local data raises the question, not
    // unsent changes.
    localIncome(QStringLiteral("written-before-sign-in"));

    EXPECT_FALSE(await(orchestrator->trigger(userId)));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(preferences->boolValue(PostLoginSyncOrchestrator::kMergePendingKey));
    // Still only the local row: the phone's "salary" must not be mixed in before the user has
    // decided. The cursor at 0 confirms that no pull took place.
    EXPECT_EQ(liveIncomes(), 1);
    EXPECT_EQ(repository->getSyncMeta().lastSyncVersion, 0);

    // The question stays open across sign-ins until it is answered.
    EXPECT_FALSE(await(orchestrator->trigger(userId)));
    EXPECT_EQ(dialogs, 2);

    // A sign-out forgets the question; the next sign-in asks again.
    orchestrator->resetForLogout();
    EXPECT_FALSE(preferences->boolValue(PostLoginSyncOrchestrator::kMergePendingKey));
    // Both marks are gone, so the next sign-in is judged afresh from what the database holds.
    EXPECT_FALSE(preferences->getInt(PostLoginSyncOrchestrator::kMergeDecidedAtKey).has_value());
}

TEST_F(PostLoginSyncTest, AReturningUserRunsTheNormalCycleThatPushesWhatWasDirty) {
    phoneIncome(QStringLiteral("salary"));
    // This first run into an empty database records the decision and moves the cursor, which makes
    // the second trigger that of a returning user.
    ASSERT_TRUE(await(orchestrator->trigger(userId)));
    localIncome(QStringLiteral("written-offline"), /*dirty=*/true);
    phoneIncome(QStringLiteral("bonus"));

    EXPECT_TRUE(await(orchestrator->trigger(userId)));

    EXPECT_EQ(dialogs, 0);
    // Three rows: "salary" from the first pull, the one written offline, and "bonus" from the
    // second pull.
    EXPECT_EQ(liveIncomes(), 3);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM incomes WHERE id = 'written-offline'")).toInt(), 0);
    // A cleared dirty flag alone would not prove delivery, so the backend is searched for the row
    // too.
    bool pushed = false;
    for (const Json& row : cloudRows(QStringLiteral("sync_incomes"))) pushed |= row.value("cloud_id", Json()) == "written-offline";
    EXPECT_TRUE(pushed);
}

TEST_F(PostLoginSyncTest, AMergeDecidedBeforeTheFirstPullGoesStraightToTheCycle) {
    LocalDataOwner::record(*preferences, db.get(), userId);  // what the login recorded
    localIncome(QStringLiteral("kept"), /*dirty=*/true);
    // Local rows without this mark would raise the question, as in the test above. With it the
    // trigger goes on although nothing has been pulled yet.
    preferences->setInt(PostLoginSyncOrchestrator::kMergeDecidedAtKey, 1);

    EXPECT_TRUE(await(orchestrator->trigger(userId)));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM incomes WHERE id = 'kept'")).toInt(), 0);
}

TEST_F(PostLoginSyncTest, TheDesktopKeepsCloudSyncOnWhateverIsStoredOrAsked) {
    // Starts from a stored "off": load() must end with the setting on and also write true back to
    // the preferences.
    preferences->setBool(CloudSyncSettingsNotifier::kEnabledKey, false);
    await(settings->load());
    EXPECT_TRUE(settings->state().initialized);
    EXPECT_FALSE(settings->state().isLoading);
    EXPECT_TRUE(settings->state().enabled);
    EXPECT_EQ(preferences->getBool(CloudSyncSettingsNotifier::kEnabledKey), std::optional<bool>(true));

    // The request is ignored as a whole: state and stored value stay on, and the deactivation
    // callback is not run.
    await(settings->setEnabled(false));
    EXPECT_TRUE(settings->state().enabled);
    EXPECT_EQ(preferences->getBool(CloudSyncSettingsNotifier::kEnabledKey), std::optional<bool>(true));
    EXPECT_EQ(deactivations, 0);
}

TEST_F(PostLoginSyncTest, TurningCloudSyncOnAgainStartsOverFromAFullPullAndClearsTheLostSignInMarkers) {
    phoneIncome(QStringLiteral("salary"));
    ASSERT_TRUE(await(orchestrator->trigger(userId)));
    // The cursor has to be above 0 here, or finding 0 later would prove nothing.
    ASSERT_GT(repository->getSyncMeta().lastSyncVersion, 0);
    preferences->setBool(QStringLiteral("sync_auth_lost_pending"), true);
    preferences->setBool(QStringLiteral("sync_auth_lost_notified"), true);

    await(settings->setEnabled(true));

    // The call only rewinds the cursor. At 0 the next synchronisation starts from the beginning,
    // because changed rows are asked for by version after the cursor.
    EXPECT_EQ(repository->getSyncMeta().lastSyncVersion, 0);
    EXPECT_FALSE(preferences->boolValue(QStringLiteral("sync_auth_lost_pending")));
    EXPECT_FALSE(preferences->boolValue(QStringLiteral("sync_auth_lost_notified")));
    EXPECT_TRUE(settings->state().enabled);
    EXPECT_FALSE(settings->state().errorMessage.has_value());
}

// Needs no fixture, as repository, preferences and push service are all null and the deactivation
// callback is empty.
TEST(CloudSyncSettingsNotifierTest, WithoutItsStoresTheLoadEndsWithAnErrorNotAHang) {
    CloudSyncSettingsNotifier settings(nullptr, nullptr, nullptr, {});
    test::awaitTask(settings.load());
    // A failed load still counts as initialized and no longer loading, so a screen waiting for
    // either flag goes on and can show the error.
    EXPECT_TRUE(settings.state().initialized);
    EXPECT_FALSE(settings.state().isLoading);
    EXPECT_TRUE(settings.state().errorMessage.has_value());
    // After the failed load the answer is a plain false, so a caller does not take sync for
    // enabled.
    EXPECT_FALSE(test::awaitTask(settings.ensureLoadedEnabled()));
}

}  // namespace
}  // namespace quillet
