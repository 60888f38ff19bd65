#include "app/app_root.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/account/presentation/desktop/desktop_activation_overlay.h"
#include "features/account/presentation/desktop/desktop_login_gate_screen.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/announcement/presentation/desktop/announcement_startup_popup_listener.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/app_update/presentation/desktop/desktop_update_prompt_listener.h"
#include "features/app_update/presentation/desktop/force_update_screen.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "features/sync/presentation/sync_view_model.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr auto kTag = u"Desktop";

// The gate also covers the start of a sign-in: the gate shows its progress
// itself, so the main application must not flash up in between.
bool showsLoginGate(const DesktopSessionUiState& state, const DesktopSessionViewModel& session) {
    if (state.isNeedsLogin()) return true;
    return state.isLoading() && session.pendingSignInSequence().has_value();
}
}  // namespace

AppRoot::AppRoot(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("AppRoot"));
    setWindowTitle(QStringLiteral("Quillet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _session = container.read(desktopSessionViewModelProvider);
    connect(_session.get(), &DesktopSessionViewModel::stateChanged, this, &AppRoot::build);
    _sync = container.read(syncViewModelProvider);
    connect(_sync.get(), &SyncViewModel::synced, this, &AppRoot::refreshAppData);
    build();
}

AppRoot::~AppRoot() = default;

DesktopNavigator* AppRoot::navigator() const { return _navigator; }

void AppRoot::build() {
    const DesktopSessionUiState& state = _session->state();
    const Shown wanted = showsLoginGate(state, *_session) ? Shown::loginGate : Shown::mainApplication;
    if (!_built || wanted != _shown) {
        _built = true;
        _shown = wanted;
        clearContent();
        if (wanted == Shown::loginGate) {
            showLoginGate();
        } else {
            showMainApplication();
        }
    }
    if (_shown == Shown::mainApplication) updateActivationOverlay(state);
}

void AppRoot::clearContent() {
    // Deleted at once: the gate and the main application must never both
    // run (the main application's listeners would start without a session).
    delete _content;
    _content = nullptr;
}

void AppRoot::showLoginGate() {
    log::info(kTag, QStringLiteral("Showing the login gate"));
    // The switch to the main application follows from the session state
    // alone, so the completion callback has nothing to do.
    _loginGate = new DesktopLoginGateScreen(_container, [] {}, this);
    _content = _loginGate;
    layout()->addWidget(_content);
}

void AppRoot::showMainApplication() {
    log::info(kTag, QStringLiteral("Showing the main application"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("main_application"));
    auto* pages = new QStackedLayout(content);
    pages->setContentsMargins(0, 0, 0, 0);
    _content = content;

    // The routed pages with the activation overlay above them.
    auto* routed = new QWidget;
    routed->setObjectName(QStringLiteral("routed_content"));
    auto* routedLayers = new QStackedLayout(routed);
    routedLayers->setStackingMode(QStackedLayout::StackAll);
    _navigator = new DesktopNavigator(_container, DesktopScreenRegistry().factory(), &desktopRootNavigatorKey);
    routedLayers->addWidget(_navigator);
    _routedContent = routed;

    auto* announcements = new AnnouncementStartupPopupListener(_container, desktopRootNavigatorKey, routed);
    pages->addWidget(new DesktopUpdatePromptListener(_container, desktopRootNavigatorKey, announcements));
    layout()->addWidget(content);

    _navigator->go(QStringLiteral("/"));
    Q_EMIT navigatorCreated(_navigator);

    _updateCheckSubscription = _container.listen(
        appUpdateCheckProvider, content, [this](const AsyncValue<UpdateCheckResult>&) { applyUpdateCheck(); });
    applyUpdateCheck();
}

void AppRoot::updateActivationOverlay(const DesktopSessionUiState& state) {
    if (state.isActive()) {
        delete _overlay;
        _overlay = nullptr;
        return;
    }
    if (_overlay || !_routedContent) return;
    auto* layers = static_cast<QStackedLayout*>(_routedContent->layout());
    _overlay = new DesktopActivationOverlay(_container);
    layers->addWidget(_overlay);
    layers->setCurrentWidget(_overlay);  // raised above the routed pages
}

void AppRoot::applyUpdateCheck() {
    if (_forceUpdate || !_content) return;
    const AsyncValue<UpdateCheckResult> check = _container.read(appUpdateCheckProvider);
    if (!check.hasValue() || !check->isForced()) return;
    // Nothing of the main application may be used any more: the update
    // screen takes the whole window, and the routed pages with their
    // listeners go.
    auto* pages = static_cast<QStackedLayout*>(_content->layout());
    QWidget* routedPages = pages->widget(0);
    _forceUpdate = new ForceUpdateScreen(_container, *check->config);
    pages->addWidget(_forceUpdate);
    pages->setCurrentWidget(_forceUpdate);
    delete routedPages;
}

void AppRoot::refreshAppData() {
    notifyExpenseDataChanged(_container);
    _container.invalidate(dashboardViewModelProvider);
    _container.read(expenseListViewModelProvider)->onIntent(LoadExpenses{});
    log::info(kTag, QStringLiteral("Sync complete → refreshing app data"));
}

}  // namespace quillet
