#pragma once

#include <QLocale>
#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AppLocalizations;
class NotificationService;
class NotificationSettingsDataSource;

// Keeps the daily evening reminder in line with the stored switches, at the
// stored evening time. Catches nothing.
class ChallengeEncouragementService {
public:
    ChallengeEncouragementService(NotificationService& notifications,
                                  std::shared_ptr<NotificationSettingsDataSource> settings, QLocale locale);

    QCoro::Task<void> scheduleDailyEncouragement();
    QCoro::Task<void> cancelDailyEncouragement();

    // The evening lines that need no amount: a nudge to record what was
    // missed, and the wrap-up of the day.
    static QString eveningMissedExpenseText(const AppLocalizations& texts);
    static QString eveningWrapUpText(const AppLocalizations& texts);

    const QLocale& locale() const { return _locale; }

private:
    // The texts of the service's locale, Korean when it has none.
    std::shared_ptr<const AppLocalizations> l10n() const;

    NotificationService& _notifications;
    std::shared_ptr<NotificationSettingsDataSource> _settings;
    QLocale _locale;
};

}  // namespace quillet
