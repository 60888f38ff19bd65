#pragma once

#include "features/notification/domain/evening_summary.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AppLocalizations;
class CurrencyConfig;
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

    // The evening alarm's title, in the language of `locale`: the budget
    // title when a budget is set, else what was spent today.
    static QString buildEveningTitle(const EveningSummary& summary, const CurrencyConfig& currency, const QLocale& locale);
    // The missed-expense nudge when nothing was spent without a budget, else the wrap-up.
    static QString buildEveningBody(const EveningSummary& summary, const AppLocalizations& texts);
    // What is left, or by how much today went over (the amount unsigned).
    static QString buildBudgetTitle(qint64 remaining, const CurrencyConfig& currency, const QLocale& locale);
    // "12,345원", "980円", "$1,500"; "0" before the symbol for nothing.
    static QString _formatAmount(qint64 amount, const CurrencyConfig& currency);
    // The texts of the locale, Korean when it has none.
    static std::shared_ptr<const AppLocalizations> _lookupL10n(const QLocale& locale);

    const QLocale& locale() const { return _locale; }

private:
    NotificationService& _notifications;
    std::shared_ptr<NotificationSettingsDataSource> _settings;
    QLocale _locale;
};

}  // namespace quillet
