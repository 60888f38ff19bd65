#pragma once

#include <QTime>

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetRepository;
class NotificationService;
class NotificationSettingsDataSource;

// Keeps the daily morning budget reminder in line with the stored switches
// and, when it has one, a check that a budget is set. Catches nothing.
class MorningReminderService {
public:
    // Whether a budget worth a reminder is set.
    using BudgetCheck = std::function<QCoro::Task<bool>()>;

    MorningReminderService(NotificationService& notifications, std::shared_ptr<NotificationSettingsDataSource> settings,
                           BudgetCheck budgetCheck = {});

    // Schedules the reminder when the master and morning switches are on and
    // the check (if any) passes; cancels it otherwise.
    QCoro::Task<void> scheduleMorningReminder();
    QCoro::Task<void> cancelMorningReminder();

    // True only for a current budget whose monthly amount is above 0; no
    // budget, no amount or a failed read answer false.
    static BudgetCheck budgetCheckOver(std::shared_ptr<BudgetRepository> repository);
    static QTime reminderTime() { return QTime(9, 0); }

private:
    NotificationService& _notifications;
    std::shared_ptr<NotificationSettingsDataSource> _settings;
    BudgetCheck _budgetCheck;
};

}  // namespace quillet
