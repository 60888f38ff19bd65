/*
 * Shows the notification settings: a spinner page until the view model has loaded, then a column
 * of switches. The view model arrives through the container's listener; its state changes are
 * rendered into the sections, and a flipped switch goes the other way, starting a view model
 * method without waiting for it. Below the switches stands either the permission banner or the
 * disabled notice, depending on the master switch.
 */
#include "features/notification/presentation/desktop/desktop_notification_settings_screen.h"

#include "base/fire_and_forget.h"
#include "features/notification/presentation/notification_settings_view_model.h"
#include "features/notification/presentation/widgets/disabled_notice.h"
#include "features/notification/presentation/widgets/master_toggle_section.h"
#include "features/notification/presentation/widgets/notification_types_section.h"
#include "features/notification/presentation/widgets/permission_warning_banner.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/page_header.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QFrame>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kNotificationSettingsMaxWidth = 700;
const QString kNotificationSettingsTaskTag = QStringLiteral("NotificationSettings");

using NotificationToggle = QCoro::Task<void> (NotificationSettingsViewModel::*)(bool);

// Started without waiting, holding the view model for as long as the work
// runs; what fails (always the facility, on this desktop) goes to the guard.
void startToggle(const std::shared_ptr<NotificationSettingsViewModel>& viewModel, NotificationToggle toggle, bool value) {
    // The switches are built before the first view model is attached, so there may be none yet.
    if (!viewModel) return;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would go with the temporary lambda at the end of this
    // statement.
    fireAndForget([](std::shared_ptr<NotificationSettingsViewModel> held, NotificationToggle member,
                     bool on) -> QCoro::Task<void> { co_await ((*held).*member)(on); }(viewModel, toggle, value),
                  kNotificationSettingsTaskTag);
}

}  // namespace

DesktopNotificationSettingsScreen::DesktopNotificationSettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("DesktopNotificationSettingsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new PageHeader(tr3(QStringLiteral("알림 설정"), QStringLiteral("通知設定"), QStringLiteral("Notification Settings")), this));

    _pages = new QStackedWidget(this);
    layout->addWidget(_pages, 1);
    _loading = new QWidget(_pages);
    auto* loadingLayout = new QVBoxLayout(_loading);
    auto* spinner = new ProgressSpinner(36, _loading);
    spinner->setObjectName(QStringLiteral("notification_settings_loading"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _pages->addWidget(_loading);

    _content = new QWidget(_pages);
    auto* contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column =
        addCentredScrollColumn(contentLayout, kNotificationSettingsMaxWidth, QMargins(0, 8, 0, 24),
                               QStringLiteral("notification_settings_column"));
    // Reads _viewModel when the switch is flipped, not when the section is built, so it reaches
    // the view model attached at that time.
    _master = new MasterToggleSection(
        [this](bool value) { startToggle(_viewModel, &NotificationSettingsViewModel::toggleMasterEnabled, value); }, _content);
    column->addWidget(_master);
    auto* divider = new QFrame(_content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(AppColors::of(this).divider)));
    column->addWidget(divider);
    // The four callbacks are matched by position: budget warning, challenge encouragement, weekly,
    // monthly. They look alike to the compiler, so keep the order in step with the section's.
    _types = new NotificationTypesSection(
        {[this](bool value) { startToggle(_viewModel, &NotificationSettingsViewModel::toggleBudgetWarning, value); },
         [this](bool value) { startToggle(_viewModel, &NotificationSettingsViewModel::toggleChallengeEncouragement, value); },
         [this](bool value) { startToggle(_viewModel, &NotificationSettingsViewModel::toggleWeeklyReminder, value); },
         [this](bool value) { startToggle(_viewModel, &NotificationSettingsViewModel::toggleMonthlyReminder, value); }},
        _content);
    column->addWidget(_types);
    // Left empty here; render fills it with the banner or the notice once the settings are loaded.
    _footer = new QVBoxLayout;
    _footer->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_footer);
    column->addStretch(1);
    // Both pages must be complete before the listener below is added: it fires immediately, and
    // attach then renders into these widgets.
    _pages->addWidget(_content);

    // Listening keeps the view model while the page is shown; it goes with the page.
    container.listen(
        notificationSettingsViewModelProvider, this,
        [this](const std::shared_ptr<NotificationSettingsViewModel>& viewModel) { attach(viewModel); },
        /*fireImmediately=*/true);
}

DesktopNotificationSettingsScreen::~DesktopNotificationSettingsScreen() = default;

bool DesktopNotificationSettingsScreen::isShowingProgress() const { return _pages->currentWidget() == _loading; }

void DesktopNotificationSettingsScreen::attach(const std::shared_ptr<NotificationSettingsViewModel>& viewModel) {
    // Must come before the pointer is replaced: it drops the old view model's signals to this
    // page, which would otherwise still trigger a render if that object lives on elsewhere.
    if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
    _viewModel = viewModel;
    connect(_viewModel.get(), &NotificationSettingsViewModel::stateChanged, this,
            &DesktopNotificationSettingsScreen::onStateChanged);
    // A load that failed before the page listened still shows its message.
    onStateChanged();
}

void DesktopNotificationSettingsScreen::onStateChanged() {
    render();
    const std::optional<QString>& message = _viewModel->state().errorMessage;
    // Shows a message only when it differs from the one in the previous state, so a state change
    // that leaves it standing does not repeat it.
    if (message && !message->isEmpty() && message != _previousMessage) SnackMessage::of(window())->showMessage(*message);
    // Stored even when there is no message, so the same error can show again after a clear: "A",
    // "A" shows once, but "A", none, "A" shows twice.
    _previousMessage = message;
}

void DesktopNotificationSettingsScreen::render() {
    const auto& state = _viewModel->state();
    // While loading, the settings may still be defaults, so the sections, the banner and the
    // notice are left as they are.
    if (state.isLoading) {
        _pages->setCurrentWidget(_loading);
        return;
    }
    _pages->setCurrentWidget(_content);
    _master->render(state.settings.masterEnabled);
    _types->render(state.settings);
    // Leaves exactly one of banner and notice in the footer. Each is created only when its pointer
    // is null, so repeated renders with the same master switch keep the existing widget.
    if (state.settings.masterEnabled) {
        if (_notice) {
            delete _notice;
            _notice = nullptr;
        }
        if (!_banner) {
            // A new banner each time the master switch comes on, so it checks again.
            std::weak_ptr<NotificationSettingsViewModel> weak = _viewModel;
            _banner = new PermissionWarningBanner(
                [weak]() -> QCoro::Task<bool> {
                    // The weak pointer is handed on as a parameter, so the running request owns it
                    // even if the banner and its callback are destroyed meanwhile.
                    return [](std::weak_ptr<NotificationSettingsViewModel> held) -> QCoro::Task<bool> {
                        // Holds the view model until the request ends; if it is already gone, the
                        // answer is false and nothing is requested.
                        const auto viewModel = held.lock();
                        co_return viewModel && co_await viewModel->requestPermission();
                    }(weak);
                },
                [this] { return grantPermission(); }, _content);
            _footer->addWidget(_banner);
        }
    } else {
        if (_banner) {
            // deleteLater waits for the event loop, so the banner is hidden first to vanish at
            // once. Clearing the pointer lets the next switch-on build a new one.
            _banner->hide();
            _banner->deleteLater();
            _banner = nullptr;
        }
        if (!_notice) {
            _notice = new DisabledNotice(_content);
            _footer->addWidget(_notice);
        }
    }
}

QCoro::Task<void> DesktopNotificationSettingsScreen::grantPermission() {
    // The page can be closed while a request is pending. This pointer turns null when that
    // happens, and the local view model reference lets the work go on without touching the page.
    QPointer<DesktopNotificationSettingsScreen> self(this);
    const std::shared_ptr<NotificationSettingsViewModel> viewModel = _viewModel;
    if (!viewModel) co_return;
    const bool granted = co_await viewModel->requestPermission();
    // A refusal ends here without a message; so does a closed page, and then nothing is
    // rescheduled.
    if (!granted || !self) co_return;
    co_await viewModel->rescheduleNotificationsAfterPermissionGranted();
    // Checked again because the page may have closed during the rescheduling, and window() below
    // needs it alive.
    if (!self) co_return;
    SnackMessage::of(window())->showMessage(tr3(QStringLiteral("알림 권한이 허용되었습니다"), QStringLiteral("通知権限が許可されました"),
                                                QStringLiteral("Notification permission granted")));
}

}  // namespace quillet
