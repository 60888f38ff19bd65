/*
 * Runs the sync view model as the provider container builds it, over the development backend, and
 * checks the states, signals and telemetry that follow. A test starts a sync, awaits it or pumps
 * the event loop, then compares the recorded states with the expected ones. Failures come from
 * faults injected into the backend, and the time limit is reached by advancing a fake clock. Other
 * tests cover the text for the last sync time and the path of a failed row to the shell's sync
 * button.
 */
#include "features/sync/presentation/sync_view_model.h"
#include "features/sync/presentation/sync_shell_control_adapter.h"

#include "core/shell/shell_providers.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/data/sync_service.h"
#include "l10n/app_language.h"
#include "platform/backend/auth_client.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/phone_simulator.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

namespace quillet {
namespace {

// Switches Qt's default locale and the application language together and puts both back at the end
// of the scope, so that one case's language doesn't leak into the next.
class LanguageScope {
public:
    // The initialiser list saves the old values before the body changes them. The application
    // language is derived from QLocale(), so the default locale has to be set first.
    LanguageScope(QLocale::Language language, QLocale::Country country) : _locale(QLocale()), _language(currentLanguage()) {
        QLocale::setDefault(QLocale(language, country));
        setCurrentLanguage(languageForLocale(QLocale()));
    }
    ~LanguageScope() {
        QLocale::setDefault(_locale);
        setCurrentLanguage(_language);
    }

private:
    QLocale _locale;
    AppLanguage _language;
};

TEST(SyncViewModelFormat, LastSyncTimeReadsAsTodayYesterdayOrADate) {
    // Fixes the current time at 09:00 on 10 March 2025. The formatter goes by calendar day and not
    // by elapsed hours: 23:59 on the 9th is just nine hours back, yet it reads as yesterday.
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    struct Case {
        const char* name;
        QLocale::Language language;
        QLocale::Country country;
        QDateTime time;
        QString expected;
    };
    const Case cases[] = {
        {"today in Korean", QLocale::Korean, QLocale::SouthKorea, QDateTime(QDate(2025, 3, 10), QTime(8, 5)), QStringLiteral("오늘 08:05")},
        {"yesterday in English", QLocale::English, QLocale::UnitedStates, QDateTime(QDate(2025, 3, 9), QTime(23, 59)), QStringLiteral("Yesterday 23:59")},
        {"same year in Japanese", QLocale::Japanese, QLocale::Japan, QDateTime(QDate(2025, 3, 3), QTime(14, 0)), QStringLiteral("3月3日 14:00")},
        {"earlier year in English", QLocale::English, QLocale::UnitedStates, QDateTime(QDate(2023, 3, 3), QTime(14, 0)), QStringLiteral("Mar 3, 2023 14:00")},
        {"earlier year in Korean", QLocale::Korean, QLocale::SouthKorea, QDateTime(QDate(2023, 3, 3), QTime(14, 0)), QStringLiteral("2023년 3월 3일 14:00")},
        // 14:30 UTC on the 9th is 23:30 in Seoul: the evening before.
        {"a UTC time is shown in local time", QLocale::English, QLocale::UnitedStates,
         QDateTime(QDate(2025, 3, 9), QTime(14, 30), QTimeZone::utc()), QStringLiteral("Yesterday 23:30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(c.language, c.country);
        EXPECT_EQ(SyncViewModel::formatLastSyncAt(c.time), c.expected);
    }
}

using devbackend::FaultKind;
using devbackend::FaultRule;

// The view model as the application builds it: from the container, over
// the development backend, with a desktop session of this device.
class SyncViewModelTest : public test::SyncTestBase {
protected:
    // The push service and the preferences must exist before the container, which receives them as
    // overrides, and the container before the view model read from it.
    void SetUp() override {
        SyncTestBase::SetUp();
        // Without this row a run ends in SyncError, as the case without a desktop session shows.
        writeDesktopSession();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        // The desktop's own client waits up to 100 s for an answer, so that a
        // request the backend never answers holds the pull past 90 s.
        BackendConfig slow = config();
        slow.defaultTimeoutMs = 100'000;
        desktopClient = sameUserClient(slow);
        push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{
            .client = desktopClient.get(), .deviceId = [] { return kDeviceId; }, .preferences = preferences, .database = [this] { return db; }});
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{syncPushServiceProvider.overrideWithValue(push), sharedPreferencesProvider.overrideWithValue(preferences)});
        viewModel = container->read(syncViewModelProvider);
        // Connected before any run and storing a copy per change, so tests can check the whole
        // sequence of states and not just the last one.
        QObject::connect(viewModel.get(), &SyncViewModel::stateChanged, [this] { states.push_back(viewModel->state()); });
        QObject::connect(viewModel.get(), &SyncViewModel::synced, [this] { ++syncedSignals; });
        phone = phoneOfTheUser();
    }
    void TearDown() override {
        // Users go before what they use. The view model's slots write into this fixture, and the
        // push service holds a raw pointer to desktopClient, so the client goes last.
        viewModel.reset();
        container.reset();
        push.reset();
        desktopClient.reset();
        SyncTestBase::TearDown();
    }

    SyncService& service() { return *container->read(syncServiceProvider); }
    SyncRepository& repository() { return service().repository(); }
    int dataVersion() { return container->read(expenseDataVersionProvider); }
    // Waits until the backend has the row, so a sync started afterwards finds it.
    void phoneIncome(const QString& memo) {
        await(phone->writeRow(QStringLiteral("sync_incomes"), Json{{"amount", 1000.0}, {"date", 1709251200000}, {"memo", toStd(memo)}}));
    }

    // Declared before preferences, so the folder outlives the object whose file lies in it.
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<BackendClient> desktopClient;
    std::shared_ptr<SyncPushService> push;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<SyncViewModel> viewModel;
    std::unique_ptr<test::PhoneSimulator> phone;
    std::vector<SyncUiState> states;
    int syncedSignals = 0;
};

TEST_F(SyncViewModelTest, ARunEndsSyncedWithErrorsOnTheirOwnLinesOrBackAtIdleWhenRefused) {
    phoneIncome(QStringLiteral("salary"));
    ASSERT_TRUE(await(viewModel->startDesktopSync(userId)));
    // A run makes two changes, syncing and then its end; a third entry would mean an extra
    // notification.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], SyncUiState(SyncSyncing{}));
    ASSERT_TRUE(std::holds_alternative<SyncSynced>(states[1]));
    EXPECT_EQ(std::get<SyncSynced>(states[1]).result.pulled, 1);
    EXPECT_EQ(syncedSignals, 1);
    const int versionAfterFirst = dataVersion();
    EXPECT_GT(versionAfterFirst, 0);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool answer;
        std::function<void(const SyncUiState&)> checkEnd;
        bool screensReload;
    };
    // These two outlive a single case: the fault set by the second case is removed by the third,
    // and the pull started by the third is awaited at the end of its loop pass. The cases
    // therefore depend on their order.
    int fault = 0;
    std::shared_ptr<test::TaskProbe<Result<SyncResult>>> running;
    const Case cases[] = {
        {"a clean cycle", [] {}, true, [](const SyncUiState& end) { EXPECT_TRUE(std::holds_alternative<SyncSynced>(end)); }, true},
        {"a cycle whose income reads fail: each error on its own line",
         [&] { fault = backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_incomes")}); },
         false,
         [](const SyncUiState& end) {
             // ASSERT leaves only this lambda, not the test. It guards std::get, which throws when
             // the state is of another kind.
             ASSERT_TRUE(std::holds_alternative<SyncError>(end));
             const QStringList lines = std::get<SyncError>(end).message.split(QLatin1Char('\n'));
             ASSERT_EQ(lines.size(), 2);
             for (const QString& line : lines) EXPECT_TRUE(line.contains(QStringLiteral("incomes: "))) << line.toStdString();
         },
         true},
        {"another operation runs: refused quietly",
         [&] {
             // The fault goes first so that it can't disturb the full pull. The pull is started
             // but not awaited, so it still occupies the service when syncNow() asks for it.
             backend().faults().remove(fault);
             running = test::startTask(service().fullPull());
         },
         false, [](const SyncUiState& end) { EXPECT_EQ(end, SyncUiState(SyncIdle{})); }, false},
        {"no desktop session any more", [&] { endDesktopSessions(); }, false,
         [](const SyncUiState& end) {
             ASSERT_TRUE(std::holds_alternative<SyncError>(end));
             EXPECT_FALSE(std::get<SyncError>(end).message.isEmpty());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Cleared after the arrangement, so that only changes made by this run are counted.
        states.clear();
        const int versionBefore = dataVersion();
        const int syncedBefore = syncedSignals;
        EXPECT_EQ(await(viewModel->syncNow()), c.answer);
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[0], SyncUiState(SyncSyncing{}));
        c.checkEnd(states[1]);
        EXPECT_EQ(viewModel->state(), states[1]);
        // The data version also rises after the cycle with failed income reads, so screens reload
        // despite the error. It stays put when the run was refused or had no session.
        EXPECT_EQ(dataVersion() > versionBefore, c.screensReload);
        // Unlike the data version, the synced signal comes only with a true answer.
        EXPECT_EQ(syncedSignals - syncedBefore, c.answer ? 1 : 0);
        if (running) {
            // The pull from the refused case must end here, or the next case would be turned away
            // for the same reason instead of for its missing session.
            ASSERT_TRUE(test::processEventsUntil([&] { return running->done; }));
            running.reset();
        }
    }
}

TEST_F(SyncViewModelTest, TheFirstPullGetsNinetySecondsAndItsLaterEndChangesNothing) {
    // Starts at the real time because the desktop session from SetUp expires 1800 s after it. The
    // test moves the clock by 90 s, at most 600 s and then 180 s, 870 s in all, so the session
    // stays valid.
    FakeClock clock(QDateTime::currentDateTime());
    phoneIncome(QStringLiteral("salary"));

    // Every row read of the backend goes unanswered until the client gives up.
    const int hang = backend().faults().inject(FaultRule{.kind = FaultKind::timeout, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_")});
    // Started without waiting: await would not return before the limit, and the clock could not be
    // moved in between.
    auto started = test::startTask(viewModel->startDesktopSync(userId));
    // The client keeps six requests to one host in flight; the rest wait behind them.
    ASSERT_TRUE(test::processEventsUntil([&] { return requests("GET", QStringLiteral("/rest/v1/sync_")) >= 6; }));
    // Stops one second short of the limit. Pumping events gives a timer that fired too early the
    // chance to show itself before the checks.
    clock.advance(SyncViewModel::kDesktopStartSyncTimeoutMs - 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(started->done);
    EXPECT_EQ(viewModel->state(), SyncUiState(SyncSyncing{})) << syncUiStateText(viewModel->state()).toStdString();
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_blocked")), 0);

    // The last second reaches the limit exactly: the caller gets false, the state becomes an error
    // and one blocked event is reported.
    clock.advance(1000);
    ASSERT_TRUE(test::processEventsUntil([&] { return started->done; }));
    ASSERT_TRUE(started->value.has_value());
    EXPECT_FALSE(*started->value);
    EXPECT_EQ(viewModel->state(), SyncUiState(SyncError{QStringLiteral("desktop_start_sync_timeout")}));
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_blocked")), 1);

    // The pull goes on; when it ends, with whatever outcome, nothing here moves.
    backend().faults().remove(hang);
    // Requests already hanging end when the client's 100 s run out, so fake time has to keep
    // moving. Each pass adds a minute and waits up to two real seconds; ten passes bound the loop
    // if the pull never ends.
    for (int i = 0; i < 10 && service().status() == SyncStatus::syncing; ++i) {
        clock.advance(60'000);
        test::processEventsUntil([&] { return service().status() != SyncStatus::syncing; }, 2000);
    }
    EXPECT_NE(service().status(), SyncStatus::syncing);
    EXPECT_EQ(viewModel->state(), SyncUiState(SyncError{QStringLiteral("desktop_start_sync_timeout")}));
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_blocked")), 1);

    // A first pull that ends in time: synced, and the limit never reports.
    repository().resetSyncMeta();
    states.clear();
    auto quick = test::startTask(viewModel->startDesktopSync(userId));
    ASSERT_TRUE(test::processEventsUntil([&] { return quick->done; }));
    EXPECT_TRUE(*quick->value);
    // Twice the limit passes after the successful end. A timer left running would now replace the
    // synced state and raise the count, which is still 1 from the first half.
    clock.advance(SyncViewModel::kDesktopStartSyncTimeoutMs * 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::holds_alternative<SyncSynced>(viewModel->state()));
    EXPECT_EQ(telemetry.count(QStringLiteral("sync_blocked")), 1);
}

// The sidebar's sync button over the view model: a run whose push of one
// row is refused tells which table, once, until a clean run.
TEST_F(SyncViewModelTest, TheSyncButtonHearsWhichTableARowFailedIn) {
    test::ScopedLanguage english(AppLanguage::English);
    // This first run happens before the row exists and before the adapter listens, so what is
    // heard later comes from the syncNow() calls alone.
    ASSERT_TRUE(await(viewModel->startDesktopSync(userId)));
    SyncShellControlAdapter control(viewModel);
    QStringList heard;
    QObject::connect(&control, &ShellSyncControl::rowsFailed, [&](const QString& message) { heard << message; });

    LocalDataOwner::record(*preferences, db.get(), userId);  // the rows are this user's to push
    // The row goes straight into the database with is_dirty set, which leaves it waiting for the
    // next sync to push it.
    db->insert(QStringLiteral("incomes"), Row{{"id", "income-1"}, {"amount", 1200.0}, {"date", qint64(1709251200000)},
                                             {"created_at", "2024-03-01T09:00:00.000"},
                                             {"updated_at", "2024-03-01T09:00:00.000"}, {"is_dirty", 1}});
    // Only POST requests are refused. Reads of the same table still work, so the failure comes
    // from the pushed row and not from the pull.
    const int refused = backend().faults().inject(FaultRule{.kind = FaultKind::errorCode, .method = "POST",
                                                            .pathPrefix = QStringLiteral("/rest/v1/sync_incomes"),
                                                            .status = 400, .code = QStringLiteral("23514"),
                                                            .message = QStringLiteral("new row violates check constraint")});
    EXPECT_FALSE(await(viewModel->syncNow()));
    ASSERT_EQ(heard, QStringList{QStringLiteral("A row failed to sync: incomes")});
    EXPECT_EQ(control.lastFailure(), heard.first());

    backend().faults().remove(refused);
    EXPECT_TRUE(await(viewModel->syncNow()));
    // A clean run clears the stored failure without another rowsFailed signal, so the list keeps
    // its single message.
    EXPECT_FALSE(control.lastFailure().has_value());
    EXPECT_EQ(heard.size(), 1);
}

}  // namespace
}  // namespace quillet
