/*
 * Answers a permission request with false and fails the other notification calls with one error
 * type. The methods are coroutines, so the error is kept in the returned task and reaches the
 * caller when it awaits the task, not at the call itself.
 */
#include "platform/notifications/unavailable_notification_facility.h"

#include <qcoro/qcorotask.h>

namespace quillet {

NotificationFacilityUnavailableError::NotificationFacilityUnavailableError()
    : Error(QStringLiteral("Local notifications are not available on this desktop")) {}

QCoro::Task<bool> UnavailableNotificationFacility::requestPermission() { co_return false; }

QCoro::Task<void> UnavailableNotificationFacility::schedule(LocalNotification, QDateTime) {
    throw NotificationFacilityUnavailableError();
    // Never reached, but its presence makes the function a coroutine. Without it the exception
    // would leave the call directly; the same holds for the methods below.
    co_return;
}

QCoro::Task<void> UnavailableNotificationFacility::scheduleDaily(LocalNotification, QTime) {
    throw NotificationFacilityUnavailableError();
    co_return;
}

QCoro::Task<void> UnavailableNotificationFacility::scheduleWeekly(LocalNotification, QDateTime) {
    throw NotificationFacilityUnavailableError();
    co_return;
}

QCoro::Task<void> UnavailableNotificationFacility::show(LocalNotification) {
    throw NotificationFacilityUnavailableError();
    co_return;
}

QCoro::Task<void> UnavailableNotificationFacility::cancel(int) {
    throw NotificationFacilityUnavailableError();
    co_return;
}

QCoro::Task<void> UnavailableNotificationFacility::cancelAll() {
    throw NotificationFacilityUnavailableError();
    co_return;
}

}  // namespace quillet
