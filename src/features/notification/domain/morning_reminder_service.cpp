/*
 * Decides from the stored switches and an optional budget check whether the morning reminder is
 * scheduled or cancelled. A call reads the settings, then runs the check, and the first refusal
 * ends in a cancel; otherwise the localised reminder goes to the notification service for every
 * day at 9:00. It has to be called again after a switch or the budget changes, since nothing here
 * watches them.
 */
#include "features/notification/domain/morning_reminder_service.h"

#include "features/budget/domain/budget_repository.h"
#include "features/notification/domain/notification_service.h"
#include "features/notification/domain/notification_settings_data_source.h"
#include "l10n/app_localizations.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QCoro::Task<bool> hasBudgetForReminder(std::shared_ptr<BudgetRepository> repository) {
    const Result<std::optional<BudgetEntity>> current = repository->getCurrent();
    if (!current.isSuccess()) co_return false;
    const std::optional<BudgetEntity>& budget = current.value();
    // An amount of 0 counts as no budget: 0 answers false, 1 answers true.
    co_return budget && budget->monthlyBudget && *budget->monthlyBudget > 0;
}

// Built outside the coroutines: GCC cannot take string literals into a
// braced initialiser inside one.
NotificationPayload morningReminderPayload() {
    return NotificationPayload{NotificationType::budgetWarning,
                               {{QStringLiteral("source"), QStringLiteral("morning_reminder")}}};
}

}  // namespace

MorningReminderService::MorningReminderService(NotificationService& notifications,
                                               std::shared_ptr<NotificationSettingsDataSource> settings,
                                               BudgetCheck budgetCheck)
    : _notifications(notifications), _settings(std::move(settings)), _budgetCheck(std::move(budgetCheck)) {}

MorningReminderService::BudgetCheck MorningReminderService::budgetCheckOver(std::shared_ptr<BudgetRepository> repository) {
    // The task gets its own copy of the pointer as a coroutine parameter, so it does not depend on
    // this lambda staying alive.
    return [repository] { return hasBudgetForReminder(repository); };
}

QCoro::Task<void> MorningReminderService::scheduleMorningReminder() {
    const NotificationSettings settings = co_await _settings->getSettings();
    if (!settings.masterEnabled || !settings.budgetWarningEnabled) {
        // Returning alone would leave a daily reminder from an earlier call in place.
        co_await cancelMorningReminder();
        co_return;
    }
    // An empty check lets the switches decide alone; a real one runs only once both are on.
    if (_budgetCheck && !co_await _budgetCheck()) {
        co_await cancelMorningReminder();
        co_return;
    }
    const std::shared_ptr<const AppLocalizations> texts = NotificationService::l10n();
    co_await _notifications.scheduleDailyNotification(
        morningReminderPayload(),
        reminderTime(), texts->notifMorningTitle(), texts->notifMorningBody());
}

QCoro::Task<void> MorningReminderService::cancelMorningReminder() {
    co_await _notifications.cancelNotification(NotificationIds::kMorningReminder);
}

}  // namespace quillet
