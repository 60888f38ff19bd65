#pragma once

#include "features/notification/domain/notification_settings_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ChallengeEncouragementService;
class MorningReminderService;
class NotificationService;
class NotificationSettingsDataSource;
class ScheduledReminderService;

// The notification settings page: every change is saved to the settings row
// first, then the matching reminder is scheduled or cancelled. Errors of the
// reminder services are not caught here: the page starts the toggles without
// waiting, so they reach the guard for unhandled errors.
class NotificationSettingsViewModel : public QObject {
    Q_OBJECT
public:
    NotificationSettingsViewModel(std::shared_ptr<NotificationSettingsDataSource> settings,
                                  NotificationService& notifications,
                                  std::shared_ptr<ChallengeEncouragementService> challengeEncouragement,
                                  std::shared_ptr<ScheduledReminderService> scheduledReminders,
                                  std::shared_ptr<MorningReminderService> morningReminder, QObject* parent = nullptr);

    const NotificationSettingsUiState& state() const { return _state; }

    QCoro::Task<bool> requestPermission();
    // Turning on asks for permission first; refused, nothing changes but the message.
    QCoro::Task<void> toggleMasterEnabled(bool value);
    QCoro::Task<void> toggleBudgetWarning(bool value);
    QCoro::Task<void> toggleChallengeEncouragement(bool value);
    QCoro::Task<void> toggleWeeklyReminder(bool value);
    QCoro::Task<void> toggleMonthlyReminder(bool value);
    QCoro::Task<void> rescheduleNotificationsAfterPermissionGranted();

    // The messages of the page, in the interface language.
    static QString loadFailedMessage();
    static QString permissionRequiredMessage();
    static QString saveFailedMessage();

Q_SIGNALS:
    void stateChanged();

private:
    enum class ReminderKind { budgetWarning, evening, weekly, monthly };

    QCoro::Task<void> loadSettings();
    QCoro::Task<void> toggleReminder(ReminderKind kind, bool value);
    QCoro::Task<void> rescheduleAllNotifications(NotificationSettings settings);
    // Shows the new settings and writes them; a failed write puts the
    // previous settings back with a message and answers false.
    QCoro::Task<bool> updateSettings(NotificationSettings settings);
    void setState(NotificationSettingsUiState state);

    std::shared_ptr<NotificationSettingsDataSource> _settings;
    NotificationService& _notifications;
    std::shared_ptr<ChallengeEncouragementService> _challengeEncouragement;
    std::shared_ptr<ScheduledReminderService> _scheduledReminders;
    std::shared_ptr<MorningReminderService> _morningReminder;
    NotificationSettingsUiState _state;
};

// Released with the page, so every visit loads the row afresh.
extern const AutoDisposeProvider<NotificationSettingsViewModel> notificationSettingsViewModelProvider;

}  // namespace quillet
