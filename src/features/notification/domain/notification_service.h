#pragma once

#include "features/notification/domain/notification_payload.h"
#include "platform/notifications/local_notification_facility.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AppLocalizations;

// The notification ids. Every one-shot notification shares one id, so a new
// one replaces the last; the others are one per reminder.
namespace NotificationIds {
inline constexpr int kOneShot = 4001;
inline constexpr int kMorningReminder = 4002;
inline constexpr int kEveningReminder = 4003;
inline constexpr int kWeeklyReminder = 4004;
// The budget warnings: yesterday's overspending and the 80 % warning.
inline constexpr std::array<int, 2> kBudgetWarnings{4005, 4006};
}  // namespace NotificationIds

// The application's one door to the local-notification facility: it turns a
// payload, a time and texts into a notification on the application's
// channel. Failures of the facility reach the caller.
class NotificationService {
public:
    explicit NotificationService(std::shared_ptr<LocalNotificationFacility> facility);

    // The one service, created on first use over the desktop's facility,
    // which has no notifications.
    static NotificationService& instance();

    // A facility that is offered (tests install a recording one).
    void setFacility(std::shared_ptr<LocalNotificationFacility> facility) { _facility = std::move(facility); }
    const std::shared_ptr<LocalNotificationFacility>& facility() const { return _facility; }

    QCoro::Task<bool> requestPermission();
    // Once at a local date-time, under the shared one-shot id.
    QCoro::Task<void> scheduleNotification(NotificationPayload payload, QDateTime at, QString title, QString body = {});
    // Every day at the time of day, under the id of the payload's reminder.
    QCoro::Task<void> scheduleDailyNotification(NotificationPayload payload, QTime timeOfDay, QString title, QString body);
    // Every week on the weekday at the time, from its next instance on.
    QCoro::Task<void> scheduleWeeklyNotification(NotificationPayload payload, Qt::DayOfWeek weekday, QTime timeOfDay,
                                                 QString title, QString body);
    QCoro::Task<void> cancelNotification(int id);
    // The notifications of that kind, one id after the other.
    QCoro::Task<void> cancelNotificationsByType(NotificationType type);
    QCoro::Task<void> cancelAllNotifications();

    // The next local date-time on `weekday` at `timeOfDay` that is not before now.
    static QDateTime nextInstanceOfWeekday(Qt::DayOfWeek weekday, QTime timeOfDay);
    // The texts of the platform's language, Korean when it is not supported.
    static std::shared_ptr<const AppLocalizations> l10n();

private:
    LocalNotification notification(int id, const NotificationPayload& payload, QString title, QString body) const;

    std::shared_ptr<LocalNotificationFacility> _facility;
};

}  // namespace quillet
