#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/stats/domain/weekly_summary_entity.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class LedgerStatsSource;

// The figures of one Monday-to-Sunday week over a statistics source. Weeks
// are stepped by calendar date, never by 7 × 24 hours, so a week that holds
// a daylight-saving change still starts on a Monday at midnight.
class WeeklySummaryService {
public:
    explicit WeeklySummaryService(std::shared_ptr<LedgerStatsSource> source);

    // Monday 00:00 of the week that holds the date.
    static QDateTime getWeekStart(const QDateTime& date);
    // The Sunday after the week start, at 23:59:59 with a millisecond of 0.
    static QDateTime getWeekEnd(const QDateTime& weekStart);
    // The Monday a number of whole weeks before (negative) or after.
    static QDateTime stepWeeks(const QDateTime& weekStart, int weeks);

    // A failed read of the week is its failure; a failed read of the week
    // before only counts that week as 0.
    QCoro::Task<Result<WeeklySummaryEntity>> getWeeklySummary(QDateTime weekStart);
    // The day's expenses, budget-excluded ones included.
    QCoro::Task<Result<QList<Expense>>> getDailyExpenses(QDateTime date);
    // At most three categories of the budget-included expenses, largest
    // first (ties in first-met order), as shares of `total`.
    QList<CategorySummary> getTopCategories(const QList<Expense>& expenses, qint64 total) const;
    QList<CategorySummary> getTopCategories(const QList<DaySpendingEntry>& spending, qint64 total) const;

    // "+12.5%", "-3.0%", "+0.0%".
    static QString formatChangePercentage(double percentage);

    const std::shared_ptr<LedgerStatsSource>& source() const { return _source; }

private:
    std::shared_ptr<LedgerStatsSource> _source;
};

}  // namespace quillet
