#pragma once

#include "features/account/data/auth_repository.h"
#include "features/account/presentation/account_view_model.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/sync/data/post_login_sync_orchestrator.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "platform/webauth/web_authenticator.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"

#include <QStringList>

#include <functional>

#include <memory>
#include <optional>

namespace quillet {
class Database;
}

namespace quillet::test {

// The browser window of a sign-in: the real redirect-following walk through
// the development backend, signing in as `email`; or a cancel; or a fixed
// callback address.
class TestBrowser : public WebAuthenticator {
public:
    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;
    void cancel() override {}

    QString email = QStringLiteral("kim@example.com");
    bool cancelNext = false;
    // No browser starts: the page is reported, `whileUnopened` runs, then the
    // user opens the address by hand and the sign-in goes on.
    bool noBrowser = false;
    std::function<void()> whileUnopened;
    std::optional<QUrl> fixedCallback;
    int opened = 0;
};

// The first desktop synchronisation, counted instead of run.
class CountingSyncViewModel : public SyncViewModel {
public:
    CountingSyncViewModel() : SyncViewModel(static_cast<QObject*>(nullptr)) {}
    QCoro::Task<bool> startDesktopSync(QString userId) override;
    QStringList startedFor;
};

class CountingOrchestrator : public PostLoginSyncOrchestrator {
public:
    CountingOrchestrator() : PostLoginSyncOrchestrator(static_cast<QObject*>(nullptr)) {}
    QCoro::Task<bool> trigger(QString userId) override;
    void resetForLogout() override { ++resets; }
    QStringList triggeredFor;
    int resets = 0;
};

class CountingCloudSyncSettings : public CloudSyncSettingsNotifier {
public:
    CountingCloudSyncSettings() : CloudSyncSettingsNotifier(static_cast<QObject*>(nullptr)) {}
    QCoro::Task<void> setEnabled(bool enabled) override;
    QList<bool> changes;
};

// One PC with its local database, preferences and receipts folder on a fake
// clock, the development backend in-process, and the user's phone.
class AccountTestBase : public DevBackendFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new account with its phone signed in (and, when asked, its phone's
    // device row, so that the account has a known phone).
    std::unique_ptr<PhoneSimulator> newPhone(const QString& email, bool registerDevice = true);

    // The application as start-up builds it; a second call is a restart.
    DesktopSessionViewModel& startSession();
    AccountViewModel& accountViewModel();
    // Waits (real time, events processed) until the condition holds.
    template <typename Condition>
    void settle(Condition condition, const char* what = "condition") {
        ASSERT_TRUE(processEventsUntil(condition)) << "timed out waiting for " << what;
    }
    void settleState(const QString& stateText);
    // Moves the fake clock by whole poll ticks, letting each tick's request finish.
    void advancePollTicks(int ticks);

    QString stateText() const { return session ? session->state().toString() : QString(); }
    QString deviceId() const;
    int requests(const QByteArray& method, const QString& path) { return backend().requestLog().count(method, path); }

    // One expense row and one receipt image file, as a user leaves them.
    void seedLocalData();
    int localExpenseCount();
    int receiptFileCount() const;

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<DatabaseTestEnv> env;
    std::shared_ptr<Database> database;
    std::shared_ptr<Preferences> prefs;
    std::unique_ptr<BackendClient> desktop;
    std::shared_ptr<TestBrowser> browser;
    std::shared_ptr<AuthRepository> repository;
    std::shared_ptr<CountingSyncViewModel> sync;
    std::shared_ptr<CountingOrchestrator> orchestrator;
    std::shared_ptr<CountingCloudSyncSettings> cloudSync;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<DesktopSessionViewModel> session;
    QStringList states;  // every state the session model took, as text
};

}  // namespace quillet::test
