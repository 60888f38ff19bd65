#pragma once

#include "base/error.h"
#include "platform/notifications/local_notification_facility.h"

namespace quillet {

// What every call of the missing facility throws.
class NotificationFacilityUnavailableError : public Error {
public:
    NotificationFacilityUnavailableError();
};

// The desktop has no local notifications: permission is never granted and
// every other call fails with NotificationFacilityUnavailableError, so no
// notification is ever shown or removed.
class UnavailableNotificationFacility final : public LocalNotificationFacility {
public:
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<void> schedule(LocalNotification notification, QDateTime at) override;
    QCoro::Task<void> scheduleDaily(LocalNotification notification, QTime timeOfDay) override;
    QCoro::Task<void> scheduleWeekly(LocalNotification notification, QDateTime first) override;
    QCoro::Task<void> show(LocalNotification notification) override;
    QCoro::Task<void> cancel(int id) override;
    QCoro::Task<void> cancelAll() override;
};

}  // namespace quillet
