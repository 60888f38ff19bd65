/*
 * Replaces desktop notifications and their stored settings with in-memory doubles. The recording
 * facility turns schedule, show and cancel calls into text lines, the scoped holder installs a
 * facility in the shared notification service for its own lifetime, and the settings double keeps
 * a single value.
 */
#pragma once

#include "features/notification/domain/notification_service.h"
#include "features/notification/domain/notification_settings_data_source.h"
#include "platform/notifications/local_notification_facility.h"

#include <QDateTime>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet::test {

// A facility that grants permission (unless told otherwise) and records
// every call, one line each: "daily 4002 09:00", "once 4001 2025-02-28 10:00",
// "weekly 4004 2025-03-16 10:00", "cancel 4003", "cancelAll".
class RecordingNotificationFacility final : public LocalNotificationFacility {
public:
    bool grants = true;
    // Counted apart, because permission requests add no line to `calls`.
    int permissionRequests = 0;
    QStringList calls;
    // Cancellations add nothing here, so an index into `calls` need not match one in this list.
    QList<LocalNotification> notifications;  // what the schedule calls carried

    QCoro::Task<bool> requestPermission() override {
        ++permissionRequests;
        co_return grants;
    }
    QCoro::Task<void> schedule(LocalNotification notification, QDateTime at) override {
        // Seconds are dropped: a time of 10:00:45 is recorded as "10:00".
        record(QStringLiteral("once %1 %2").arg(notification.id).arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
               notification);
        co_return;
    }
    QCoro::Task<void> scheduleDaily(LocalNotification notification, QTime timeOfDay) override {
        // The line holds no date, since a daily reminder is given only a time of day.
        record(QStringLiteral("daily %1 %2").arg(notification.id).arg(timeOfDay.toString(QStringLiteral("HH:mm"))),
               notification);
        co_return;
    }
    QCoro::Task<void> scheduleWeekly(LocalNotification notification, QDateTime first) override {
        record(QStringLiteral("weekly %1 %2").arg(notification.id).arg(first.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
               notification);
        co_return;
    }
    QCoro::Task<void> show(LocalNotification notification) override {
        record(QStringLiteral("show %1").arg(notification.id), notification);
        co_return;
    }
    QCoro::Task<void> cancel(int id) override {
        calls << QStringLiteral("cancel %1").arg(id);
        co_return;
    }
    QCoro::Task<void> cancelAll() override {
        calls << QStringLiteral("cancelAll");
        co_return;
    }

private:
    void record(const QString& call, const LocalNotification& notification) {
        calls << call;
        notifications << notification;
    }
};

// Puts a facility into the application's notification service for one test
// and the desktop's missing one back afterwards.
class ScopedNotificationFacility {
public:
    // The member initializer runs before the body, so `_before` holds the facility that was
    // installed until now.
    explicit ScopedNotificationFacility(std::shared_ptr<LocalNotificationFacility> facility)
        : _before(NotificationService::instance().facility()) {
        NotificationService::instance().setFacility(std::move(facility));
    }
    // Nested holders must end in reverse order, or an outer facility's replacement would be
    // reinstated.
    ~ScopedNotificationFacility() { NotificationService::instance().setFacility(_before); }

private:
    std::shared_ptr<LocalNotificationFacility> _before;
};

// The settings row in memory, for tests of other screens that start reminders.
class InMemoryNotificationSettings final : public NotificationSettingsDataSource {
public:
    NotificationSettings settings;

    QCoro::Task<NotificationSettings> getSettings() override { co_return settings; }
    // Replaces the settings as a whole and answers 1 every time, even when nothing changed.
    QCoro::Task<int> updateSettings(NotificationSettings changed) override {
        settings = changed;
        co_return 1;
    }
};

}  // namespace quillet::test
