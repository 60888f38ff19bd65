/*
 * Splits a budget cycle into Monday-based weeks and totals the incomes of each, summing per day
 * first so that a week only looks up its own days.
 */
#include "features/stats/domain/income_week.h"

#include "core/rounding.h"

#include <QHash>

namespace quillet {

QList<IncomeWeek> buildIncomeWeeks(const BudgetCycle& cycle, const QList<Income>& incomes) {
    const QDate firstDay = cycle.start.toLocalTime().date();
    const QDate lastDay = cycle.end.toLocalTime().date();
    QHash<qint64, double> daySums;
    for (const Income& income : incomes) daySums[income.dateTime().date().toJulianDay()] += income.amount;

    QList<IncomeWeek> weeks;
    int index = 1;
    // Steps back to the Monday on or before the first day: a Wednesday has day number 3, so 1 - 3
    // moves two days back.
    for (QDate weekStart = firstDay.addDays(1 - firstDay.dayOfWeek()); weekStart <= lastDay; weekStart = weekStart.addDays(7)) {
        IncomeWeek week;
        double total = 0.0;
        for (int k = 0; k < 7; ++k) {
            const QDate day = weekStart.addDays(k);
            if (day < firstDay || day > lastDay) continue;
            if (!week.start.isValid()) week.start = day;
            week.end = day;
            total += daySums.value(day.toJulianDay(), 0.0);
        }
        // Only a cycle whose last day precedes its first gets here; no index is used up.
        if (!week.start.isValid()) continue;
        week.index = index++;
        week.total = roundHalfAwayFromZero(total);
        weeks.append(week);
    }
    return weeks;
}

}  // namespace quillet
