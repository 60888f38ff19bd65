/*
 * Keeps the state of the settings page, saves each change and brings the planned reminders in line
 * with it. Construction starts one load of the stored settings. Each toggle then builds a changed
 * copy of the settings in _state, shows and writes it through updateSettings(), and goes on to
 * schedule or cancel reminders only if the write succeeded. The load and the toggles are
 * coroutines, so _state can change during any co_await.
 */
#include "features/notification/presentation/notification_settings_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "base/result.h"
#include "features/notification/domain/notification_service.h"
#include "features/notification/domain/reminder_service_providers.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr QStringView kSettingsViewModelTag = u"NotificationSettingsViewModel";

}  // namespace

NotificationSettingsViewModel::NotificationSettingsViewModel(
    std::shared_ptr<NotificationSettingsDataSource> settings, NotificationService& notifications,
    std::shared_ptr<ChallengeEncouragementService> challengeEncouragement,
    std::shared_ptr<ScheduledReminderService> scheduledReminders,
    std::shared_ptr<MorningReminderService> morningReminder, QObject* parent)
    : QObject(parent),
      _settings(std::move(settings)),
      _notifications(notifications),
      _challengeEncouragement(std::move(challengeEncouragement)),
      _scheduledReminders(std::move(scheduledReminders)),
      _morningReminder(std::move(morningReminder)) {
    // A constructor cannot await, so the load is started here and finishes by itself, reporting
    // through stateChanged(). It has to stay in the body, because loadSettings() copies _settings,
    // which the initializers set first.
    fireAndForget(loadSettings(), QStringLiteral("NotificationSettingsViewModel"));
}

QString NotificationSettingsViewModel::loadFailedMessage() {
    return tr3(QStringLiteral("설정을 불러오는데 실패했습니다"), QStringLiteral("設定の読み込みに失敗しました"),
               QStringLiteral("Failed to load settings"));
}

QString NotificationSettingsViewModel::permissionRequiredMessage() {
    return tr3(QStringLiteral("알림 권한이 필요합니다. 설정에서 권한을 허용해주세요."),
               QStringLiteral("通知の権限が必要です。設定で権限を許可してください。"),
               QStringLiteral("Notification permission is required. Please allow it in your settings."));
}

QString NotificationSettingsViewModel::saveFailedMessage() {
    return tr3(QStringLiteral("설정을 저장하지 못했습니다"), QStringLiteral("設定を保存できませんでした"),
               QStringLiteral("The setting could not be saved"));
}

// Replaces _state before signalling, because a directly connected slot runs inside Q_EMIT and
// reads the new state through state().
void NotificationSettingsViewModel::setState(NotificationSettingsUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> NotificationSettingsViewModel::loadSettings() {
    // The view model may be destroyed while the store is being read. self then turns null, which
    // is checked before _state is used again, and the local store pointer keeps the data source
    // alive meanwhile.
    QPointer<NotificationSettingsViewModel> self(this);
    const std::shared_ptr<NotificationSettingsDataSource> store = _settings;
    std::optional<NotificationSettings> loaded;
    try {
        loaded = co_await store->getSettings();
    } catch (...) {
        log::warning(kSettingsViewModelTag,
                     QStringLiteral("Failed to load settings: ") + describeException(std::current_exception()));
    }
    if (!self) co_return;
    if (loaded) setState(_state.copyWith(*loaded, false));
    else setState(_state.copyWith(std::nullopt, false, loadFailedMessage()));
}

QCoro::Task<bool> NotificationSettingsViewModel::requestPermission() { co_return co_await _notifications.requestPermission(); }

QCoro::Task<void> NotificationSettingsViewModel::toggleMasterEnabled(bool value) {
    // The && keeps turning off free of any permission request. After a refusal the settings stay
    // as they were, but the state is still signalled, so a listener that renders from it draws the
    // unchanged value again.
    if (value && !co_await _notifications.requestPermission()) {
        log::info(u"NotificationSettings", QStringLiteral("Permission denied, notification disabled"));
        setState(_state.copyWith(std::nullopt, std::nullopt, permissionRequiredMessage()));
        co_return;
    }
    const NotificationSettings updated = _state.settings.copyWith({.masterEnabled = value});
    // A failed write ends here, before any reminder is touched, so the planned reminders keep
    // matching the stored row.
    if (!co_await updateSettings(updated)) co_return;
    // Only the master flag differs in the copy, so the four kinds keep their own choices: turning
    // off cancels all notifications, and turning on again plans the kinds that were on before.
    if (value) co_await rescheduleAllNotifications(updated);
    else co_await _notifications.cancelAllNotifications();
}

QCoro::Task<void> NotificationSettingsViewModel::toggleBudgetWarning(bool value) {
    co_await toggleReminder(ReminderKind::budgetWarning, value);
}

QCoro::Task<void> NotificationSettingsViewModel::toggleChallengeEncouragement(bool value) {
    co_await toggleReminder(ReminderKind::evening, value);
}

QCoro::Task<void> NotificationSettingsViewModel::toggleWeeklyReminder(bool value) {
    co_await toggleReminder(ReminderKind::weekly, value);
}

QCoro::Task<void> NotificationSettingsViewModel::toggleMonthlyReminder(bool value) {
    co_await toggleReminder(ReminderKind::monthly, value);
}

// Shared path of the four reminder switches. The first switch statement picks the one field to
// change and the analytics name; the second acts on the reminder, once the save has succeeded.
QCoro::Task<void> NotificationSettingsViewModel::toggleReminder(ReminderKind kind, bool value) {
    NotificationSettings::Switches change;
    QString eventType;
    switch (kind) {
    case ReminderKind::budgetWarning:
        change.budgetWarningEnabled = value;
        eventType = QStringLiteral("budget_warning");
        break;
    case ReminderKind::evening:
        change.challengeEncouragementEnabled = value;
        eventType = QStringLiteral("evening_reminder");
        break;
    case ReminderKind::weekly:
        change.weeklyReminderEnabled = value;
        eventType = QStringLiteral("weekly_reminder");
        break;
    case ReminderKind::monthly:
        change.monthlyReminderEnabled = value;
        eventType = QStringLiteral("monthly_reminder");
        break;
    }
    // Sent before saving, so a change whose save fails is still counted.
    AnalyticsService::instance().logNotificationSettingChanged(eventType, value);
    const NotificationSettings updated = _state.settings.copyWith(change);
    if (!co_await updateSettings(updated)) co_return;

    // A kind can be switched on while the master is off: value true and masterEnabled false give
    // false, so the choice is saved but the cancel branch runs and nothing is planned.
    const bool schedule = value && updated.masterEnabled;
    switch (kind) {
    case ReminderKind::budgetWarning:
        if (schedule) {
            co_await _morningReminder->scheduleMorningReminder();
        } else {
            // The budget switch covers both the morning reminder and the notifications of type
            // budgetWarning, so turning it off cancels both.
            co_await _morningReminder->cancelMorningReminder();
            co_await _notifications.cancelNotificationsByType(NotificationType::budgetWarning);
        }
        break;
    case ReminderKind::evening:
        if (schedule) co_await _challengeEncouragement->scheduleDailyEncouragement();
        else co_await _challengeEncouragement->cancelDailyEncouragement();
        break;
    case ReminderKind::weekly:
        if (schedule) co_await _scheduledReminders->scheduleWeeklyReminder();
        else co_await _scheduledReminders->cancelWeeklyReminder();
        break;
    case ReminderKind::monthly:
        if (schedule)
            co_await _scheduledReminders->scheduleMonthlyReminder(updated.monthlyReminderHour, updated.monthlyReminderMinute);
        else co_await _scheduledReminders->cancelMonthlyReminder();
        break;
    }
}

// Does nothing while the master is off, since a granted permission does not by itself turn
// reminders on.
QCoro::Task<void> NotificationSettingsViewModel::rescheduleNotificationsAfterPermissionGranted() {
    if (_state.settings.masterEnabled) co_await rescheduleAllNotifications(_state.settings);
}

QCoro::Task<void> NotificationSettingsViewModel::rescheduleAllNotifications(NotificationSettings settings) {
    // Held by value: the page may let go of the view model while this runs.
    const auto morning = _morningReminder;
    const auto evening = _challengeEncouragement;
    const auto scheduled = _scheduledReminders;
    // Works through the kinds in turn and only plans, never cancels: with budget and weekly on and
    // the others off, it schedules the morning reminder, then the weekly one. An exception from
    // one service leaves the later kinds unplanned.
    if (settings.budgetWarningEnabled) co_await morning->scheduleMorningReminder();
    if (settings.challengeEncouragementEnabled) co_await evening->scheduleDailyEncouragement();
    if (settings.weeklyReminderEnabled) co_await scheduled->scheduleWeeklyReminder();
    if (settings.monthlyReminderEnabled)
        co_await scheduled->scheduleMonthlyReminder(settings.monthlyReminderHour, settings.monthlyReminderMinute);
}

QCoro::Task<bool> NotificationSettingsViewModel::updateSettings(NotificationSettings settings) {
    QPointer<NotificationSettingsViewModel> self(this);
    // Taken before the new settings are shown, because this is what a failed write puts back.
    // Listeners see the new value at once, without waiting for the store.
    const NotificationSettings previous = _state.settings;
    setState(_state.copyWith(settings));
    const std::shared_ptr<NotificationSettingsDataSource> store = _settings;
    QString failure;
    try {
        // No row 1 means nothing was written: the services would read another row.
        if (co_await store->updateSettings(settings) == 0) failure = QStringLiteral("settings row 1 is missing");
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (failure.isEmpty()) co_return true;
    log::warning(kSettingsViewModelTag, QStringLiteral("Failed to save settings: ") + failure);
    // The row, which the reminder services read, still holds the old value:
    // show that one rather than a switch that is not in force.
    if (self) setState(_state.copyWith(previous, std::nullopt, saveFailedMessage()));
    co_return false;
}

const AutoDisposeProvider<NotificationSettingsViewModel> notificationSettingsViewModelProvider{
    [](Ref& ref) {
        // The three reminder services come through ref.watch(), while the notification service is
        // a shared instance held by reference, which must outlive the view model.
        return std::make_shared<NotificationSettingsViewModel>(
            newNotificationSettingsStore(), NotificationService::instance(),
            ref.watch(challengeEncouragementServiceProvider), ref.watch(scheduledReminderServiceProvider),
            ref.watch(morningReminderServiceProvider));
    },
    QStringLiteral("notificationSettingsViewModelProvider")};

}  // namespace quillet
