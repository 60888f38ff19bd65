#pragma once

#include <QDate>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class NotificationService;
class NotificationSettingsDataSource;

// Keeps the weekly review (Sundays) and the month-end review in line with the
// stored switches. Catches nothing.
class ScheduledReminderService {
public:
    ScheduledReminderService(NotificationService& notifications, std::shared_ptr<NotificationSettingsDataSource> settings);

    QCoro::Task<void> scheduleWeeklyReminder();
    QCoro::Task<void> cancelWeeklyReminder();
    // On the next month end at the given local time.
    QCoro::Task<void> scheduleMonthlyReminder(int hour, int minute);
    QCoro::Task<void> cancelMonthlyReminder();

    // The last day of this month, or of the next one when today is already
    // the last day: the review never lands on the day it is planned.
    static QDate getNextMonthEndDate();

private:
    NotificationService& _notifications;
    std::shared_ptr<NotificationSettingsDataSource> _settings;
};

}  // namespace quillet
