/*
 * Plans the weekly and the month-end review from the stored switches. Both schedule methods read
 * the settings first and cancel when the master switch or their own is off; otherwise they take
 * texts in the platform's language and hand over to the notification service. The weekly review
 * repeats under its own id, while the month-end one is a single notification, so it must be
 * scheduled again for each further month.
 */
#include "features/notification/domain/scheduled_reminder_service.h"

#include "features/notification/domain/notification_service.h"
#include "features/notification/domain/notification_settings_data_source.h"
#include "l10n/app_localizations.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QDate lastDayOfMonth(QDate day) { return QDate(day.year(), day.month(), day.daysInMonth()); }

// Built outside the coroutines: GCC cannot take string literals into a
// braced initialiser inside one.
NotificationPayload monthEndReviewPayload(QDate end) {
    // The numbers travel as plain decimal text without a leading zero: February is "2".
    return NotificationPayload{NotificationType::monthlyReminder,
                               {{QStringLiteral("year"), QString::number(end.year())},
                                {QStringLiteral("month"), QString::number(end.month())}}};
}

QString monthEndReviewTitle(const AppLocalizations& texts) {
    return texts.pick({QStringLiteral("월간 리뷰 시간이에요"), QStringLiteral("月間レビューの時間です"),
                       QStringLiteral("Time for your monthly review")});
}

}  // namespace

ScheduledReminderService::ScheduledReminderService(NotificationService& notifications,
                                                   std::shared_ptr<NotificationSettingsDataSource> settings)
    : _notifications(notifications), _settings(std::move(settings)) {}

QDate ScheduledReminderService::getNextMonthEndDate() {
    const QDate today = Clock::current().today();
    const QDate monthEnd = lastDayOfMonth(today);
    // On 30 January this gives 31 January; on the 31st the test fails and the next month is used.
    if (today < monthEnd) return monthEnd;
    // Steps from the 1st, and the year rolls over by itself: 31 December leads to 1 January and so
    // to 31 January of the next year.
    return lastDayOfMonth(QDate(today.year(), today.month(), 1).addMonths(1));
}

QCoro::Task<void> ScheduledReminderService::scheduleWeeklyReminder() {
    const NotificationSettings settings = co_await _settings->getSettings();
    if (!settings.masterEnabled || !settings.weeklyReminderEnabled) {
        // An earlier call may have left a weekly reminder scheduled, so switching off has to
        // cancel it and not just skip the scheduling.
        co_await cancelWeeklyReminder();
        co_return;
    }
    const std::shared_ptr<const AppLocalizations> texts = NotificationService::l10n();
    co_await _notifications.scheduleWeeklyNotification(NotificationPayload{NotificationType::weeklyReminder, {}}, Qt::Sunday,
                                                       QTime(settings.weeklyReminderHour, settings.weeklyReminderMinute),
                                                       texts->notifWeeklyTitle(), texts->notifWeeklyBody());
}

QCoro::Task<void> ScheduledReminderService::cancelWeeklyReminder() {
    co_await _notifications.cancelNotification(NotificationIds::kWeeklyReminder);
}

QCoro::Task<void> ScheduledReminderService::scheduleMonthlyReminder(int hour, int minute) {
    const NotificationSettings settings = co_await _settings->getSettings();
    if (!settings.masterEnabled || !settings.monthlyReminderEnabled) {
        co_await cancelMonthlyReminder();
        co_return;
    }
    const std::shared_ptr<const AppLocalizations> texts = NotificationService::l10n();
    // Worked out once, so the year and month in the payload match the day the notification is due.
    const QDate end = getNextMonthEndDate();
    co_await _notifications.scheduleNotification(monthEndReviewPayload(end), QDateTime(end, QTime(hour, minute)),
                                                 monthEndReviewTitle(*texts), texts->notifMonthlyBody());
}

QCoro::Task<void> ScheduledReminderService::cancelMonthlyReminder() {
    // The month-end review goes through scheduleNotification, which uses the shared one-shot id,
    // so that is the id to cancel.
    co_await _notifications.cancelNotification(NotificationIds::kOneShot);
}

}  // namespace quillet
