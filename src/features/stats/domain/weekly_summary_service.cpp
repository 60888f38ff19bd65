/*
 * Builds the summary of one week from two reads of the ledger source: the week itself and the one
 * before it. The budget-included total of each gives the change in percent, and the current week's
 * rows are then split by day and ranked by category. Excluded entries are skipped in all three
 * sums. Callers pass a week's Monday, as getWeekStart gives it, and move with stepWeeks, since the
 * week's bounds are counted from the date they pass.
 */
#include "features/stats/domain/weekly_summary_service.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/expense/domain/day_spending_entries.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/stats_period_service.h"

#include <qcoro/qcorotask.h>

#include <QHash>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

constexpr int kWeeklyTopCategoryCount = 3;

QDateTime weekDayStart(const QDateTime& weekStart, int offset) {
    // The offset is added to the day field, not as hours, so the result is a local midnight even
    // across a clock change. It may be negative, as when stepping back a week.
    const QDate first = weekStart.toLocalTime().date();
    return calendar::startOfDay(calendar::normalizedDate(first.year(), first.month(), first.day() + offset));
}

QList<DailyExpenseData> weeklyDailyData(const QDateTime& weekStart, const QList<DaySpendingEntry>& spending) {
    QList<DailyExpenseData> days;
    days.reserve(7);
    // All seven days exist from the start, so a day without spending stays in the list with zeros.
    for (int i = 0; i < 7; ++i) days.append({weekDayStart(weekStart, i), 0, 0});
    // Day boundaries as instants, one more than the days: each day runs to
    // the next local midnight, whatever its length.
    qint64 bounds[8];
    for (int i = 0; i < 7; ++i) bounds[i] = days[i].date.toMSecsSinceEpoch();
    bounds[7] = weekDayStart(weekStart, 7).toMSecsSinceEpoch();
    for (const DaySpendingEntry& entry : spending) {
        if (entry.isExcludedFromBudget) continue;
        if (entry.dateMs < bounds[0] || entry.dateMs >= bounds[7]) continue;
        // The range check above keeps the index within 0 to 6. An entry exactly at a midnight
        // counts for the day that begins there.
        const int day = int(std::upper_bound(bounds, bounds + 8, entry.dateMs) - bounds) - 1;
        // An expense of 2.6 adds 2 here but 3 to the week's total, which rounds instead.
        days[day].amount += qint64(std::trunc(entry.amount));
        ++days[day].expenseCount;
    }
    return days;
}

qint64 budgetIncludedTotal(const QList<DaySpendingEntry>& spending) {
    qint64 total = 0;
    for (const DaySpendingEntry& entry : spending)
        if (!entry.isExcludedFromBudget) total += roundHalfAwayFromZero(entry.amount);
    return total;
}

}  // namespace

WeeklySummaryService::WeeklySummaryService(std::shared_ptr<LedgerStatsSource> source) : _source(std::move(source)) {}

QDateTime WeeklySummaryService::getWeekStart(const QDateTime& date) { return StatsPeriodService::weekAnchor(date); }

QDateTime WeeklySummaryService::getWeekEnd(const QDateTime& weekStart) {
    return QDateTime(weekDayStart(weekStart, 6).date(), QTime(23, 59, 59));
}

QDateTime WeeklySummaryService::stepWeeks(const QDateTime& weekStart, int weeks) { return weekDayStart(weekStart, 7 * weeks); }

QCoro::Task<Result<WeeklySummaryEntity>> WeeklySummaryService::getWeeklySummary(QDateTime weekStart) {
    // The local copy keeps the source alive while a read is suspended. The service itself must
    // also outlive the reads, because getTopCategories uses its member afterwards.
    const std::shared_ptr<LedgerStatsSource> source = _source;
    const QDateTime weekEnd = getWeekEnd(weekStart);
    // Only the day-sum columns: the summary reads nothing else of an expense.
    const Result<QList<DaySpendingEntry>> week = co_await source->getDaySpending(weekStart, weekEnd);
    if (week.isFailure()) co_return Failure(week.message());

    const QDateTime previousStart = stepWeeks(weekStart, -1);
    const Result<QList<DaySpendingEntry>> previous = co_await source->getDaySpending(previousStart, getWeekEnd(previousStart));
    const qint64 current = budgetIncludedTotal(week.value());
    // A failed read of the earlier week does not fail the summary; it counts as no spending,
    // whereas a failed read of the current week ends the call.
    const qint64 before = previous.isSuccess() ? budgetIncludedTotal(previous.value()) : 0;

    WeeklySummaryEntity summary;
    summary.weekStart = weekStart;
    summary.weekEnd = weekEnd;
    summary.totalAmount = current;
    // From 120 to 150 is 25.0 and from 120 to 60 is -50.0. A zero earlier total cannot be divided
    // by, so any positive spending after it is shown as 100.
    if (before != 0) summary.changePercentage = double(current - before) / double(before) * 100.0;
    else summary.changePercentage = current > 0 ? 100.0 : 0.0;
    summary.dailyData = weeklyDailyData(weekStart, week.value());
    summary.topCategories = getTopCategories(week.value(), current);
    co_return Success<WeeklySummaryEntity>{std::move(summary)};
}

QCoro::Task<Result<QList<Expense>>> WeeklySummaryService::getDailyExpenses(QDateTime date) {
    const std::shared_ptr<LedgerStatsSource> source = _source;
    co_return co_await source->getExpensesByDate(date);
}

QList<CategorySummary> WeeklySummaryService::getTopCategories(const QList<Expense>& expenses, qint64 total) const {
    // Full expenses are reduced to the same entries the summary uses, so both overloads rank and
    // truncate alike.
    return getTopCategories(daySpendingEntriesOf(expenses), total);
}

QList<CategorySummary> WeeklySummaryService::getTopCategories(const QList<DaySpendingEntry>& spending, qint64 total) const {
    // The total is the divisor of every percentage, so zero yields no categories even if there are
    // entries.
    if (spending.isEmpty() || total == 0) return {};
    QList<CategorySummary> sums;  // first-met order
    // Maps a category id to its index in sums. The indexes hold only until the sort, which is why
    // all adding is done before it.
    QHash<QString, qsizetype> positions;
    for (const DaySpendingEntry& entry : spending) {
        if (entry.isExcludedFromBudget) continue;
        auto found = positions.constFind(entry.categoryId);
        if (found == positions.cend()) {
            found = positions.insert(entry.categoryId, sums.size());
            sums.append(CategorySummary{entry.categoryId, {}, {}, 0, 0.0});
        }
        sums[*found].amount += qint64(std::trunc(entry.amount));
    }
    // Stability keeps categories with equal amounts in the order they were first met.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const CategorySummary& a, const CategorySummary& b) { return a.amount > b.amount; });
    // Cutting comes before the loop below, so names and emoji are looked up only for the
    // categories that are kept.
    if (sums.size() > kWeeklyTopCategoryCount) sums.resize(kWeeklyTopCategoryCount);
    for (CategorySummary& sum : sums) {
        sum.categoryName = _source->categoryName(sum.categoryId);
        sum.emoji = _source->categoryEmoji(sum.categoryId);
        // An amount of 50 in a total of 200 gives 25.0. The base is the whole week, so the shares
        // kept here need not add up to 100.
        sum.percentage = double(sum.amount) / double(total) * 100.0;
    }
    return sums;
}

QString WeeklySummaryService::formatChangePercentage(double percentage) {
    const QString number = QString::number(percentage, 'f', 1);
    // Only the plus has to be added, as a negative number brings its own minus: 12.34 gives
    // "+12.3%" and zero gives "+0.0%".
    return (percentage >= 0 ? QStringLiteral("+") : QString()) + number + QLatin1Char('%');
}

}  // namespace quillet
