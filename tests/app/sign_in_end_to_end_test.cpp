#include "app/desktop_startup.h"
#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "app/app_root.h"
#include "auth_service.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/account/presentation/desktop/unlink_account_dialog.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/account/session_screen_test_support.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "features/sync/domain/sync_ui_state.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/backend/file_token_store.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "platform/webauth/redirect_following_authenticator.h"
#include "services/category_service.h"
#include "services/usage/app_config_service.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/phone_pairing.h"
#include "support/phone_simulator.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::click;
using test::processEventsUntil;
using test::shown;

// The whole first sign-in of a PC, driven through the window as a user
// would: the gate, the browser sign-in, the pairing with the phone, the
// first pull of the phone's data, a restart that finds the sign-in again,
// and the log-out that empties this PC.
class SignInEndToEndTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        // Installed before the backend starts, so both sides keep one time.
        clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        DevBackendFixture::SetUp();
        backend().setDevelopmentSignIn(true);
        CategoryService::resetCacheForTesting();
    }
    void TearDown() override {
        startup.reset();
        CategoryService::resetCacheForTesting();
        clock.reset();
    }

    void start() {
        // A restart forgets every connection, as a new process would.
        if (startup) {
            startup.reset();
            env.restart();
            CategoryService::resetCacheForTesting();
        }
        DesktopStartup::Settings settings;
        settings.backend = config();
        // The store the application falls back to without a credential service.
        settings.tokenStore = [] { return std::make_unique<FileTokenStore>(FileTokenStore::defaultPath()); };
        settings.preferencesPath = env.folder() + QStringLiteral("/preferences.json");
        settings.integrateWithDesktop = false;
        // The development backend signs this address in without its page.
        settings.authenticator = [] {
            return std::make_shared<RedirectFollowingAuthenticator>(
                QList<QPair<QByteArray, QByteArray>>{{devbackend::AuthService::autoSignInHeader(), kEmail.toUtf8()}});
        };
        startup = std::make_unique<DesktopStartup>(std::move(settings));
        test::awaitTask(startup->run());
        ASSERT_FALSE(startup->failed()) << startup->failure().toStdString();
        // The usage fetch runs on unawaited; let it end first.
        processEventsUntil([this] {
            return AppConfigService::instance().cachedUsage().has_value() ||
                   log.contains(QStringLiteral("Failed to fetch usage"));
        }, 5000);
    }

    AppRoot& root() const { return *startup->mainWindow()->root(); }
    QString sessionState() const {
        return startup->container()->read(desktopSessionViewModelProvider)->state().toString();
    }

    // Steps the product clock in poll-sized slices, letting the requests of
    // each tick finish, until the condition holds.
    bool pollUntil(const std::function<bool()>& condition, int maxTicks = 20) {
        for (int tick = 0; tick < maxTicks && !condition(); ++tick) {
            clock->advance(DesktopSessionViewModel::kPollIntervalMs);
            processEventsUntil(condition, 500);
        }
        return condition();
    }

    int localRows(const QString& sql) {
        auto database = test::awaitTask(ExpenseDatabase::instance().database());
        return database->queryValue(sql).toInt();
    }

    static inline const QString kEmail = QStringLiteral("mina@example.com");

    std::unique_ptr<FakeClock> clock;
    test::DatabaseTestEnv env;
    test::LogCapture log;
    std::unique_ptr<DesktopStartup> startup;
};

TEST_F(SignInEndToEndTest, FromTheGateThroughPairingAndTheFirstPullToLogOut) {
    // The user's phone is signed in already, known to the account, and has
    // recorded an income before the PC ever connects.
    test::PhoneSimulator phone(signedInClient(kEmail));
    test::awaitTask(test::registerPhoneDevice(phone));
    test::awaitTask(phone.writeRow(QStringLiteral("sync_incomes"),
                                   Json{{"amount", 3200000.0}, {"date", 1741564800000}, {"memo", "March salary"}}));

    // 1. An empty folder: nobody is signed in, the gate shows.
    start();
    ASSERT_TRUE(processEventsUntil([&] {
        return root().shown() == AppRoot::Shown::loginGate && root().loginGate() &&
               shown(root().loginGate(), QStringLiteral("desktop_login_google"));
    })) << sessionState().toStdString();
    EXPECT_EQ(shown(root().loginGate(), QStringLiteral("desktop_login_session_expired_notice")), nullptr);

    // 2. Google: the sign-in completes in-process and the main application
    // comes up under the activation overlay. 3. The account has a phone, so
    // the overlay offers to request a code.
    ASSERT_TRUE(click(root().loginGate(), QStringLiteral("desktop_login_google")));
    ASSERT_TRUE(processEventsUntil([&] {
        return root().shown() == AppRoot::Shown::mainApplication && root().activationOverlay() &&
               shown(root().activationOverlay(), QStringLiteral("activation_request"));
    })) << sessionState().toStdString();
    EXPECT_EQ(sessionState(), QStringLiteral("DesktopSessionUiState.needsActivation()"));

    ASSERT_TRUE(click(root().activationOverlay(), QStringLiteral("activation_request")));
    ASSERT_TRUE(processEventsUntil([&] {
        return root().activationOverlay() && shown<QLabel>(root().activationOverlay(), QStringLiteral("activation_code"));
    })) << sessionState().toStdString();
    const QString shownCode = shown<QLabel>(root().activationOverlay(), QStringLiteral("activation_code"))->text();
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{3} \\d{3}$")).match(shownCode).hasMatch()) << shownCode.toStdString();
    EXPECT_TRUE(sessionState().startsWith(QStringLiteral("DesktopSessionUiState.waitingForApproval(pairingCode: ") +
                                          QString(shownCode).remove(QLatin1Char(' '))))
        << sessionState().toStdString();

    // 4. The phone approves the code it reads; the next polls find the new
    // session: the overlay goes, the scaffold is there to use.
    // The user takes a moment to type the code on the phone (the product
    // clock stands still otherwise, and the session must be newer than it).
    clock->advance(1000);
    test::awaitTask(test::approvePairingCode(phone, QString(shownCode).remove(QLatin1Char(' '))));
    ASSERT_TRUE(pollUntil([&] { return !root().activationOverlay(); })) << sessionState().toStdString();
    EXPECT_TRUE(sessionState().startsWith(QStringLiteral("DesktopSessionUiState.active("))) << sessionState().toStdString();
    auto* scaffold = root().findChild<DesktopScaffold*>();
    ASSERT_NE(scaffold, nullptr);
    EXPECT_TRUE(scaffold->isVisible());

    // 5. The first pull brings the phone's income into the local database.
    const QString salary = QStringLiteral("SELECT COUNT(*) FROM incomes WHERE memo = 'March salary' AND amount = 3200000");
    EXPECT_TRUE(pollUntil([&] { return localRows(salary) == 1; })) << "the phone's income never arrived; sync: "
        << syncUiStateText(startup->container()->read(syncViewModelProvider)->state()).toStdString();

    // 6. The application closes and starts again: the sign-in and the
    // pairing are still there, straight to the ledger, no new code asked.
    const int codesBefore = int(backend().rows(QStringLiteral("pairing_codes")).size());
    start();
    ASSERT_TRUE(processEventsUntil([&] {
        return root().shown() == AppRoot::Shown::mainApplication && root().navigator() && !root().activationOverlay() &&
               sessionState().startsWith(QStringLiteral("DesktopSessionUiState.active("));
    })) << sessionState().toStdString();
    EXPECT_EQ(int(backend().rows(QStringLiteral("pairing_codes")).size()), codesBefore);
    EXPECT_EQ(localRows(salary), 1);
    // The restart's own sync ends before the user logs out.
    EXPECT_TRUE(pollUntil([&] {
        return !std::holds_alternative<SyncSyncing>(startup->container()->read(syncViewModelProvider)->state()) &&
               !std::holds_alternative<SyncIdle>(startup->container()->read(syncViewModelProvider)->state());
    }));

    // 7. Log out from the account page: confirm the unlink, the gate is back
    // and nothing of the account stays on this PC.
    root().navigator()->push(QStringLiteral("/settings/account"));
    ASSERT_TRUE(processEventsUntil([&] { return shown(&root(), QStringLiteral("account_unlink")) != nullptr; }));
    ASSERT_TRUE(click(&root(), QStringLiteral("account_unlink")));
    auto* dialog = root().findChild<UnlinkAccountDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(click(dialog, QStringLiteral("unlink_account_confirm")));
    ASSERT_TRUE(processEventsUntil([&] {
        return root().shown() == AppRoot::Shown::loginGate && root().loginGate() &&
               shown(root().loginGate(), QStringLiteral("desktop_login_google"));
    })) << sessionState().toStdString();
    // The user's own log-out is not a lost sign-in: no expiry notice.
    EXPECT_EQ(sessionState(), QStringLiteral("DesktopSessionUiState.needsLogin(sessionExpired: false)"));
    EXPECT_EQ(shown(root().loginGate(), QStringLiteral("desktop_login_session_expired_notice")), nullptr);
    EXPECT_EQ(root().navigator(), nullptr);
    EXPECT_FALSE(QFile::exists(FileTokenStore::defaultPath()));
    for (const QString& table : {QStringLiteral("incomes"), QStringLiteral("expenses"), QStringLiteral("categories")})
        EXPECT_EQ(localRows(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0) << table.toStdString();
}

}  // namespace
}  // namespace quillet
