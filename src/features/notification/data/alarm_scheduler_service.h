#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/notification/domain/evening_summary.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AppLocalizations;
class BackgroundAlarmFacility;
class CurrencyConfig;

// The work a background alarm does when it fires: one callback per reminder
// computes its message from the local database and the preferences, shows
// one notification and sets its alarm again. The evening figure is derived
// straight from the tables, without the running application's services.
//
// Nothing on the desktop starts these callbacks: it has no background alarm
// facility, and setting an alarm does nothing. They are entry points for one.
class AlarmSchedulerService {
public:
    // The alarms, one per reminder.
    static constexpr int kMorningAlarmId = 101;
    static constexpr int kEveningAlarmId = 102;
    static constexpr int kWeeklyAlarmId = 103;
    static constexpr int kMonthlyAlarmId = 104;
    static constexpr int kGifticonExpiryAlarmId = 105;

    // None when the calculation fails (logged).
    static QCoro::Task<std::optional<EveningSummary>> calculateEveningSummaryFromDb();
    // What is left of today: the daily limit of the mode less today's
    // spending; a used-up limit counts 0 except in the cumulative daily mode,
    // which carries its debt.
    static qint64 calculateRemainingBudgetFromValues(const BudgetCycle& cycle, std::optional<qint64> dailySeedAmount,
                                                     bool isCumulative, bool isDailyMode, qint64 monthlyBudget,
                                                     qint64 cycleSpent, const QDateTime& now, qint64 todaySpent);
    // The evening figure when a budget is set; none without one or on failure.
    static QCoro::Task<std::optional<qint64>> calculateRemainingBudgetFromDb();

    // The texts of the saved language, Korean when that fails.
    static std::shared_ptr<const AppLocalizations> _getLocalizations();
    // The saved currency, else the device's.
    static std::shared_ptr<const CurrencyConfig> _getCurrencyConfig();
    // Shows one notification at once on the application's channel; the
    // facility's failure reaches the caller.
    static QCoro::Task<void> _showNotification(QString title, QString body, int notificationId);
    // Sets the alarm again while its enabling preference holds true.
    static QCoro::Task<void> _rescheduleAlarm(int alarmId, QString enablingKey);

    static QCoro::Task<void> _onMorningAlarm();
    static QCoro::Task<void> _onEveningAlarm();
    static QCoro::Task<void> _onWeeklyAlarm();
    static QCoro::Task<void> _onMonthlyAlarm();
    static QCoro::Task<void> _onGifticonExpiryAlarm();

    // The desktop's facility, which does nothing, unless one was offered
    // (tests install a recording one).
    // The preferences file the callbacks read (the application's own unless
    // a test points elsewhere; empty restores it).
    static void setPreferencesFile(const QString& path);
    static std::shared_ptr<BackgroundAlarmFacility> alarmFacility();
    static void setAlarmFacility(std::shared_ptr<BackgroundAlarmFacility> facility);
};

}  // namespace quillet
