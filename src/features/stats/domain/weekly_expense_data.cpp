/*
 * Splits a month into Monday-to-Sunday weeks with day sums, totals and the total of the week
 * before. The read span starts a week before the month's first Monday-based week, so the first
 * week can have something to compare with. Rows are first summed into one slot per day of that
 * span; the weeks are then built from the slots alone, in calendar order, each handing its total
 * to the next.
 */
#include "features/stats/domain/weekly_expense_data.h"

#include "core/time/calendar.h"

#include <algorithm>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

// The weekday name of a day of January 2024, whose 1st was a Monday.
QString weeklyExpenseWeekdayLabel(const QDate& day, const QLocale& locale) {
    return locale.toString(QDate(2024, 1, day.dayOfWeek()), QStringLiteral("ddd"));
}

}  // namespace

std::pair<QDate, QDate> weeklyExpenseReadSpan(const QDate& month) {
    const QDate first(month.year(), month.month(), 1);
    const QDate firstMonday = first.addDays(1 - first.dayOfWeek());
    return {firstMonday.addDays(-7), calendar::lastDayOfMonth(first)};
}

QList<WeeklyExpenseData> weeklyExpenseDataOf(const QDate& month, const QList<DaySpendingEntry>& rows, const QLocale& locale) {
    const QDate monthStart(month.year(), month.month(), 1);
    const QDate monthLast = calendar::lastDayOfMonth(monthStart);
    const QDate firstMonday = monthStart.addDays(1 - monthStart.dayOfWeek());
    const QDate previousMonday = firstMonday.addDays(-7);

    // Day sums by the local midnights of the read span, found by search:
    // no time-zone conversion per row, and daylight-saving days stay whole.
    std::vector<qint64> midnights;
    // The extra midnight after the month closes its last day. Its own slot stays zero, because
    // rows at or after it are skipped below.
    for (QDate day = previousMonday; day <= monthLast.addDays(1); day = day.addDays(1)) midnights.push_back(day.startOfDay().toMSecsSinceEpoch());
    std::vector<qint64> daySums(midnights.size(), 0);
    for (const DaySpendingEntry& row : rows) {
        if (row.isExcludedFromBudget) continue;
        // The first midnight after the row ends its day, so the slot is one before it; a row
        // exactly at midnight belongs to the day that starts then.
        const auto next = std::upper_bound(midnights.begin(), midnights.end(), row.dateMs);
        if (next == midnights.begin() || next == midnights.end()) continue;
        qint64& sum = daySums[size_t(next - midnights.begin() - 1)];
        // Fractions are dropped as they arise: two rows of 1.6 give 1, then 2, not 3.
        sum = qint64(std::trunc(double(sum) + row.amount));
    }
    const auto sumOf = [&](const QDate& day) { return daySums[size_t(previousMonday.daysTo(day))]; };

    // Seven names, formatted once rather than for every day.
    QString weekdayLabels[8];
    for (int weekday = 1; weekday <= 7; ++weekday) weekdayLabels[weekday] = weeklyExpenseWeekdayLabel(QDate(2024, 1, weekday), locale);

    qint64 previous = 0;
    for (int k = 0; k < 7; ++k) previous += sumOf(previousMonday.addDays(k));

    QList<WeeklyExpenseData> weeks;
    int number = 1;
    for (QDate weekStart = firstMonday; weekStart <= monthLast; weekStart = weekStart.addDays(7)) {
        WeeklyExpenseData week;
        for (int k = 0; k < 7; ++k) {
            const QDate day = weekStart.addDays(k);
            // Days of a neighbouring month are left out of both the list and the total of a week
            // at the month's edge.
            if (day < monthStart || day > monthLast) continue;
            const qint64 amount = sumOf(day);
            week.days.append({day.startOfDay(), amount, weekdayLabels[day.dayOfWeek()]});
            week.total += amount;
        }
        if (!week.days.isEmpty()) {
            week.weekNumber = number++;
            // May 2024 starts on a Wednesday, so week 1 has five days and no comparison, and week
            // 2 compares with those five days. A short last week still gets a comparison.
            if (!(week.weekNumber == 1 && week.days.size() < 7)) week.previousWeekTotal = previous;
            weeks.append(week);
        }
        previous = week.total;
    }
    return weeks;
}

// The arguments are taken by value so that they live in the coroutine while the read is suspended.
QCoro::Task<QList<WeeklyExpenseData>> buildWeeklyExpenseData(QDateTime month, WeeklyExpenseFetch fetch, QLocale locale) {
    const auto [first, last] = weeklyExpenseReadSpan(month.date());
    const Result<QList<DaySpendingEntry>> rows = co_await fetch(first.startOfDay(), last.startOfDay());
    if (!rows.isSuccess()) co_return QList<WeeklyExpenseData>{};
    co_return weeklyExpenseDataOf(month.date(), rows.value(), locale);
}

}  // namespace quillet
