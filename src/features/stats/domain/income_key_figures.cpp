/*
 * Reduces a list of incomes to a rounded total, a count and a whole daily average, and counts
 * calendar days with both ends included.
 */
#include "features/stats/domain/income_key_figures.h"

#include "core/rounding.h"

namespace quillet {

qint64 roundedIncomeTotal(const QList<Income>& incomes) {
    double sum = 0;
    for (const Income& income : incomes) sum += income.amount;
    return roundHalfAwayFromZero(sum);
}

IncomeKeyFigures incomeKeyFigures(const QList<Income>& incomes, int days) {
    IncomeKeyFigures figures;
    figures.total = roundedIncomeTotal(incomes);
    figures.count = int(incomes.size());
    // Divides the total already rounded, in integers: 100 over 3 days gives 33.
    figures.dailyAverage = days > 0 ? figures.total / days : 0;
    return figures;
}

int calendarDaysBetween(const QDateTime& start, const QDateTime& end) {
    return int(start.date().daysTo(end.date())) + 1;
}

}  // namespace quillet
