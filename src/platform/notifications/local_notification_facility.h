#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The channel every notification of the application is shown on.
struct NotificationChannel {
    QString name;
    QString description;
    bool operator==(const NotificationChannel&) const = default;
};

// One notification as handed to the facility; the payload is opaque text.
struct LocalNotification {
    int id = 0;
    QString title;
    QString body;
    QString payload;
    NotificationChannel channel;
    bool operator==(const LocalNotification&) const = default;
};

// The operating system's local notifications: a permission, one-shot and
// repeating notifications by id, and cancelling them. A notification with an
// id that is already planned replaces it. Failures are thrown from the task.
class LocalNotificationFacility {
public:
    virtual ~LocalNotificationFacility() = default;

    virtual QCoro::Task<bool> requestPermission() = 0;
    // Once, at a local date-time.
    virtual QCoro::Task<void> schedule(LocalNotification notification, QDateTime at) = 0;
    // Every day at the local time of day.
    virtual QCoro::Task<void> scheduleDaily(LocalNotification notification, QTime timeOfDay) = 0;
    // Every week on the weekday and time of `first`, starting there.
    virtual QCoro::Task<void> scheduleWeekly(LocalNotification notification, QDateTime first) = 0;
    // At once.
    virtual QCoro::Task<void> show(LocalNotification notification) = 0;
    virtual QCoro::Task<void> cancel(int id) = 0;
    virtual QCoro::Task<void> cancelAll() = 0;
};

}  // namespace quillet
