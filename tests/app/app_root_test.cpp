/*
 * Checks which of its applications the root widget shows for a session state, a forced update and
 * a finished sync. A fixture builds the root over scripted session and sync view models, so a test
 * sets a state or emits a signal and then looks at the widgets. One table of states serves two
 * tests: one builds a new root for each row, the other leads a single root through all rows in
 * order.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/app_root.h"
#include "core/shell/shell_providers.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/announcement/presentation/desktop/announcement_startup_popup_listener.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/app_update/presentation/desktop/desktop_update_prompt_listener.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "features/sync/presentation/sync_view_model.h"
#include "features/account/presentation/desktop/desktop_login_gate_screen.h"
#include "platform/prefs/preferences.h"
#include "support/log_capture.h"
#include "support/scripted_session_view_models.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using ScriptedSession = test::ScriptedSessionViewModel;

// Adds nothing to the real view model; the tests emit its signals themselves to play a sync.
class ScriptedSync : public SyncViewModel {
public:
    ScriptedSync() = default;
};

// Searches all descendants by C++ type, whatever their object name or depth.
bool hasLoginGate(const QWidget& root) {
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (dynamic_cast<const DesktopLoginGateScreen*>(widget)) return true;
    return false;
}

// A shown root with everything it depends on. Overrides given by a test come first in the list,
// and the fixture's own for session, sync and preferences are added after them.
struct Root {
    explicit Root(DesktopSessionUiState initial, std::optional<int> pendingSignIn = std::nullopt,
                  std::vector<Override> overrides = {})
        : session(std::make_shared<ScriptedSession>()), sync(std::make_shared<ScriptedSync>()) {
        // The state is set before the root exists, so the root starts in it and does not pass
        // through another one.
        session->show(std::move(initial), pendingSignIn);
        overrides.push_back(desktopSessionViewModelProvider.overrideWithValue(session));
        overrides.push_back(syncViewModelProvider.overrideWithValue(sync));
        // Start-up installs the preferences store before the root runs; the home reads it.
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(
            std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))));
        container = std::make_unique<ProviderContainer>(overrides);
        root = std::make_unique<AppRoot>(*container);
        root->resize(1280, 800);
        root->show();
        // Lets events queued by building and showing the root run before the test looks at it.
        QApplication::processEvents();
    }
    // Besides the gate itself this asks that nothing of the main application exists: no navigator,
    // no update prompt listener and no popup listener.
    bool showsGate() const {
        return root->shown() == AppRoot::Shown::loginGate && root->loginGate() &&
               hasLoginGate(*root) && !root->navigator() &&
               !root->findChild<DesktopUpdatePromptListener*>() && !root->findChild<AnnouncementStartupPopupListener*>();
    }
    // Needs a navigator, so it is false while the forced update screen stands in for the main
    // application.
    bool showsMain() const {
        return root->shown() == AppRoot::Shown::mainApplication && root->navigator() &&
               !hasLoginGate(*root);
    }

    // The order of the members matters. They are destroyed from the last to the first, so the root
    // goes before the container it refers to, and the folder with the preferences file goes last.
    test::TempDir folder;
    std::shared_ptr<ScriptedSession> session;
    std::shared_ptr<ScriptedSync> sync;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<AppRoot> root;
};

// The overlay is the activation overlay on top of the main application; main means that it must be
// absent.
enum class Expect { gate, main, mainWithOverlay };

struct StateCase {
    const char* name;
    DesktopSessionUiState state;
    std::optional<int> pendingSignIn;
    Expect expect;
};

// A pending sign-in counts only while loading: loading with 3 shows the gate, loading without one
// shows the main application under the overlay, and active with 3 still shows the main
// application. The gate rows come first, which the test that walks through the table relies on for
// its count of navigators.
std::vector<StateCase> stateCases() {
    return {
        {"needsLogin", DesktopSessionUiState::needsLogin(false), std::nullopt, Expect::gate},
        {"needsLogin after expiry", DesktopSessionUiState::needsLogin(true), std::nullopt, Expect::gate},
        {"loading with a sign-in under way", DesktopSessionUiState::loading(), 3, Expect::gate},
        {"loading", DesktopSessionUiState::loading(), std::nullopt, Expect::mainWithOverlay},
        {"needsActivation", DesktopSessionUiState::needsActivation(), std::nullopt, Expect::mainWithOverlay},
        {"needsMobileOnboarding", DesktopSessionUiState::needsMobileOnboarding(), std::nullopt, Expect::mainWithOverlay},
        {"waitingForActivation", DesktopSessionUiState::waitingForActivation(), std::nullopt, Expect::mainWithOverlay},
        {"waitingForApproval", DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), QDateTime()),
         std::nullopt, Expect::mainWithOverlay},
        {"error", DesktopSessionUiState::error(QStringLiteral("offline")), std::nullopt, Expect::mainWithOverlay},
        {"active", DesktopSessionUiState::active(std::make_shared<DesktopSessionEntity>()), 3, Expect::main},
    };
}

void expectShows(const Root& root, Expect expect) {
    switch (expect) {
    case Expect::gate:
        EXPECT_TRUE(root.showsGate());
        EXPECT_EQ(root.root->activationOverlay(), nullptr);
        break;
    case Expect::main:
        EXPECT_TRUE(root.showsMain());
        EXPECT_EQ(root.root->activationOverlay(), nullptr);
        break;
    case Expect::mainWithOverlay:
        EXPECT_TRUE(root.showsMain());
        // An ASSERT, since the next lines use the pointer. It leaves only this helper, and the
        // calling test goes on with its next row.
        ASSERT_NE(root.root->activationOverlay(), nullptr);
        EXPECT_TRUE(root.root->activationOverlay()->isVisible());
        // Equal geometry means that the overlay covers the navigator completely.
        EXPECT_EQ(root.root->activationOverlay()->geometry(), root.root->navigator()->geometry());
        break;
    }
}

TEST(AppRootTest, EachSessionStateChoosesItsApplication) {
    for (const StateCase& c : stateCases()) {
        SCOPED_TRACE(c.name);
        // A new root for each row, so no result depends on the state before it.
        Root root(c.state, c.pendingSignIn);
        expectShows(root, c.expect);
    }
}

TEST(AppRootTest, FollowsTheSessionFromStateToState) {
    Root root(DesktopSessionUiState::needsLogin(false));
    // The root starts at the gate without a navigator, so the spy misses none by being attached
    // after construction.
    QSignalSpy navigators(root.root.get(), &AppRoot::navigatorCreated);
    for (const StateCase& c : stateCases()) {
        SCOPED_TRACE(c.name);
        root.session->show(c.state, c.pendingSignIn);
        QApplication::processEvents();
        expectShows(root, c.expect);
    }
    // The one navigator comes with the first loading row that has no sign-in pending, and the rows
    // after it must reuse it.
    EXPECT_EQ(navigators.count(), 1);  // kept across the states that show it

    // Signed out and in again: the main application goes and is built afresh.
    root.session->show(DesktopSessionUiState::needsLogin(true));
    QApplication::processEvents();
    EXPECT_TRUE(root.showsGate());
    root.session->show(DesktopSessionUiState::needsActivation());
    QApplication::processEvents();
    expectShows(root, Expect::mainWithOverlay);
    // The second navigator proves that the first was not merely hidden behind the gate.
    EXPECT_EQ(navigators.count(), 2);
}

TEST(AppRootTest, AForcedUpdateReplacesOnlyTheMainApplication) {
    AppUpdateConfig config;
    config.minVersion = QStringLiteral("2.0.0");
    config.latestVersion = QStringLiteral("2.0.0");
    // The result takes its own copy of the configuration, so the changes below do not reach it:
    // forced keeps a minimum of 2.0.0, while recommended gets 0.0.0.
    const UpdateCheckResult forced{UpdateType::forced, config};
    config.minVersion = QStringLiteral("0.0.0");
    config.recommendedVersion = QStringLiteral("2.0.0");
    const UpdateCheckResult recommended{UpdateType::recommended, config};
    // Forced in type but with no configuration to go with it; the table below expects the normal
    // main application for it.
    const UpdateCheckResult forcedWithoutConfig{UpdateType::forced, std::nullopt};
    struct Case {
        const char* name;
        DesktopSessionUiState state;
        UpdateCheckResult check;
        bool expectUpdateScreen;
    };
    const Case cases[] = {
        {"forced, main application", DesktopSessionUiState::needsActivation(), forced, true},
        {"forced, login gate", DesktopSessionUiState::needsLogin(false), forced, false},
        {"recommended", DesktopSessionUiState::needsActivation(), recommended, false},
        {"forced without configuration", DesktopSessionUiState::needsActivation(), forcedWithoutConfig, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the root, because the override counts through a reference to it and must
        // not outlive it.
        int checks = 0;
        Root root(c.state, std::nullopt,
                  {appUpdateCheckProvider.overrideWith([&checks, result = c.check](Ref&) -> QCoro::Task<UpdateCheckResult> {
                      ++checks;
                      co_return result;
                  })});
        // One more pass after the one in the fixture, to let the result of the check reach the
        // widgets.
        QApplication::processEvents();
        EXPECT_EQ(root.root->forceUpdateScreen() != nullptr, c.expectUpdateScreen);
        if (c.expectUpdateScreen) {
            EXPECT_TRUE(root.root->forceUpdateScreen()->isVisible());
            EXPECT_EQ(root.root->navigator(), nullptr);
            EXPECT_EQ(root.root->findChild<DesktopUpdatePromptListener*>(), nullptr);
        }
        // The popup listener lives inside the update prompt listener, and only there.
        auto* popupListener = root.root->findChild<AnnouncementStartupPopupListener*>();
        // Covers both directions: the listener must exist in the recommended and no-configuration
        // rows, and must be missing at the gate and behind the forced update screen.
        EXPECT_EQ(popupListener != nullptr, root.showsMain());
        if (popupListener) EXPECT_TRUE(qobject_cast<DesktopUpdatePromptListener*>(popupListener->parentWidget()));
        // The gate performs no update check at all.
        EXPECT_EQ(checks, root.root->shown() == AppRoot::Shown::loginGate ? 0 : 1);
    }
}

TEST(AppRootTest, ACompletedSyncRefreshesTheAppDataAndOtherChangesDoNot) {
    Root root(DesktopSessionUiState::active(std::make_shared<DesktopSessionEntity>()));
    // Kept for comparing identity: a refresh is recognised by the provider handing out a different
    // view model afterwards.
    const auto dashboardBefore = root.container->read(dashboardViewModelProvider);
    auto expenseList = root.container->read(expenseListViewModelProvider);
    // The list is watched through its signal instead, as the same view model is expected to reload
    // in place.
    QSignalSpy listChanges(expenseList.get(), &ExpenseListViewModel::stateChanged);
    const int versionBefore = root.container->read(expenseDataVersionProvider);
    // Starts after the root is built, so the count at the end covers only the signals emitted
    // below.
    test::LogCapture log;

    // A run that ends in an error changes the state but never says synced.
    Q_EMIT root.sync->stateChanged();
    // No events are processed between the signal and the checks, so whatever the root does in
    // answer has to happen during the emit itself.
    EXPECT_EQ(root.container->read(expenseDataVersionProvider), versionBefore);
    EXPECT_EQ(root.container->read(dashboardViewModelProvider), dashboardBefore);
    EXPECT_EQ(listChanges.count(), 0);

    Q_EMIT root.sync->synced();
    // Exactly one step: a version of 4 must become 5, so a refresh that ran twice would fail too.
    EXPECT_EQ(root.container->read(expenseDataVersionProvider), versionBefore + 1);
    EXPECT_NE(root.container->read(dashboardViewModelProvider), dashboardBefore);
    // LoadExpenses shows the loading state first, then the list; the new
    // data version refreshes the dashboard tab on screen, which reloads the
    // list once more in place.
    EXPECT_EQ(listChanges.count(), 3);
    // The last of the three changes must leave a finished state, not a list that is still loading.
    EXPECT_FALSE(std::holds_alternative<ExpenseListLoading>(expenseList->state()));
    EXPECT_EQ(log.count(QStringLiteral("[Desktop] Sync complete → refreshing app data")), 1);
}

}  // namespace
}  // namespace quillet
