/*
 * Builds local notifications and passes them to a replaceable facility. A scheduling call picks an
 * id, adds the channel texts and the payload's JSON, and awaits the facility; cancelling goes by
 * the same ids, so a schedule and its cancel must agree on them. Each coroutine copies the
 * facility pointer before its first await, which keeps that object alive if setFacility swaps it
 * while the call is suspended.
 */
#include "features/notification/domain/notification_service.h"

#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "l10n/app_localizations.h"
#include "platform/clock/clock.h"
#include "platform/notifications/unavailable_notification_facility.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr QStringView kNotificationServiceTag = u"NotificationService";

// Picks the id for daily and weekly schedules and for cancelling by type. monthlyReminder is
// planned as a one-shot, so it maps to the shared id 4001.
int repeatingIdOf(NotificationType type) {
    switch (type) {
    case NotificationType::budgetWarning: return NotificationIds::kMorningReminder;
    case NotificationType::challengeEncouragement: return NotificationIds::kEveningReminder;
    case NotificationType::weeklyReminder: return NotificationIds::kWeeklyReminder;
    case NotificationType::monthlyReminder: return NotificationIds::kOneShot;
    }
    // For a value outside the enumerators; without it the function could end with no return value.
    return NotificationIds::kOneShot;
}

}  // namespace

NotificationService::NotificationService(std::shared_ptr<LocalNotificationFacility> facility)
    : _facility(std::move(facility)) {}

NotificationService& NotificationService::instance() {
    // Constructed once, on the first call; a later setFacility changes the facility for everyone
    // holding this reference.
    static NotificationService service(std::make_shared<UnavailableNotificationFacility>());
    return service;
}

std::shared_ptr<const AppLocalizations> NotificationService::l10n() {
    // Nothing is cached here: the platform's locale is asked for on each call.
    return lookupAppLocalizationsOrKorean(platformPrimaryLocale());
}

LocalNotification NotificationService::notification(int id, const NotificationPayload& payload, QString title,
                                                    QString body) const {
    const std::shared_ptr<const AppLocalizations> texts = l10n();
    return LocalNotification{id, std::move(title), std::move(body), payload.toString(),
                             NotificationChannel{texts->notifChannelName(), texts->notifChannelDescription()}};
}

QCoro::Task<bool> NotificationService::requestPermission() {
    // Held for the whole call: a facility swapped meanwhile must not die under it.
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    co_return co_await facility->requestPermission();
}

QCoro::Task<void> NotificationService::scheduleNotification(NotificationPayload payload, QDateTime at, QString title,
                                                            QString body) {
    log::info(kNotificationServiceTag, QStringLiteral("scheduleNotification called"));
    // Logged before the title is moved into the notification below; after the move its content
    // could no longer be relied on.
    log::info(kNotificationServiceTag,
              QStringLiteral("id: %1, title: %2").arg(NotificationIds::kOneShot).arg(title));
    log::info(kNotificationServiceTag,
              QStringLiteral("scheduledTime: ") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    co_await facility->schedule(notification(NotificationIds::kOneShot, payload, std::move(title), std::move(body)), at);
}

QCoro::Task<void> NotificationService::scheduleDailyNotification(NotificationPayload payload, QTime timeOfDay,
                                                                 QString title, QString body) {
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    // The payload's type alone chooses the id: budgetWarning goes out under 4002, the id that
    // cancelMorningReminder cancels.
    co_await facility->scheduleDaily(notification(repeatingIdOf(payload.type), payload, std::move(title), std::move(body)),
                                     timeOfDay);
}

QCoro::Task<void> NotificationService::scheduleWeeklyNotification(NotificationPayload payload, Qt::DayOfWeek weekday,
                                                                  QTime timeOfDay, QString title, QString body) {
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    co_await facility->scheduleWeekly(notification(repeatingIdOf(payload.type), payload, std::move(title), std::move(body)),
                                      nextInstanceOfWeekday(weekday, timeOfDay));
}

QCoro::Task<void> NotificationService::cancelNotification(int id) {
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    co_await facility->cancel(id);
}

QCoro::Task<void> NotificationService::cancelNotificationsByType(NotificationType type) {
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    if (type != NotificationType::budgetWarning) {
        co_await facility->cancel(repeatingIdOf(type));
        co_return;
    }
    // Awaited in turn, 4005 and then 4006; if the first cancel throws, the second is not tried.
    for (const int id : NotificationIds::kBudgetWarnings) co_await facility->cancel(id);
}

QCoro::Task<void> NotificationService::cancelAllNotifications() {
    const std::shared_ptr<LocalNotificationFacility> facility = _facility;
    co_await facility->cancelAll();
}

QDateTime NotificationService::nextInstanceOfWeekday(Qt::DayOfWeek weekday, QTime timeOfDay) {
    const QDateTime now = Clock::current().now();
    // By calendar date, so a daylight-saving week keeps its time of day.
    const QDate today = now.date();
    // Days ahead, 0 to 6, with Monday as 1 and Sunday as 7. From Wednesday to Sunday it is (7 - 3
    // + 7) % 7 = 4. The added 7 keeps the sum from going negative: from Sunday to Monday it is (1
    // - 7 + 7) % 7 = 1.
    QDateTime next(today.addDays((int(weekday) - today.dayOfWeek() + 7) % 7), timeOfDay);
    // Applies when today is the weekday and the time has passed: at 10:00 on a Sunday, Sunday 9:00
    // moves on by a week. A time equal to now stays.
    if (next < now) next = QDateTime(next.date().addDays(7), timeOfDay);
    return next;
}

}  // namespace quillet
