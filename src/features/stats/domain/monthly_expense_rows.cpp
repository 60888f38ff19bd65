#include "features/stats/domain/monthly_expense_rows.h"

#include "features/expense/domain/expense_repository.h"
#include "features/stats/domain/calendar_month_cycle.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quillet {

namespace {

// The first moment of a date-time's calendar day, as the store bounds its windows.
qint64 startOfLocalDay(const QDateTime& moment) { return moment.toLocalTime().date().startOfDay().toMSecsSinceEpoch(); }

qint64 startOfNextLocalDay(const QDateTime& moment) {
    return moment.toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch();
}

}  // namespace

Result<MonthlyExpenseRows> MonthlyExpenseRows::read(ExpenseRepository& expenses, int year, int month) {
    MonthlyExpenseRows rows;
    rows.cycle = calendarMonthCycle(year, month);
    rows.previousCycle = previousCalendarMonthCycle(year, month);
    // The store reads whole calendar days: this window is the two months' windows end to end.
    // With the payment methods, so that the month's breakdown need not read its rows again.
    Result<DaySpendingWithMethods> read = expenses.getDaySpendingWithMethods(rows.previousCycle.start, rows.cycle.end);
    if (read.isFailure()) return read.failure();
    DaySpendingWithMethods both = std::move(read).value();
    const qint64 split = startOfLocalDay(rows.cycle.start);
    // Newest first: this month's rows, then the month before's.
    qsizetype at = 0;
    while (at < both.days.size() && both.days.at(at).dateMs >= split) ++at;
    // The month before keeps the read's lists, their head dropped (which
    // moves no row): fresh blocks of this size cost a page fault per page.
    rows.current = both.days.first(at);
    rows.currentPaymentMethodIds = both.paymentMethodIds.first(at);
    rows.previous = std::move(both.days);
    rows.previous.remove(0, at);
    rows.previousPaymentMethodIds = std::move(both.paymentMethodIds);
    rows.previousPaymentMethodIds.remove(0, at);
    rows.plainRows = both.plainRows;
    return Success<MonthlyExpenseRows>{std::move(rows)};
}

Result<MonthlyExpenseRows> MonthlyExpenseRows::readBeside(ExpenseRepository& expenses, int year, int month,
                                                          const MonthlyExpenseRows& neighbour) {
    MonthlyExpenseRows rows;
    rows.cycle = calendarMonthCycle(year, month);
    rows.previousCycle = previousCalendarMonthCycle(year, month);
    const bool holdsMonth = neighbour.previousCycle.start == rows.cycle.start && neighbour.previousCycle.end == rows.cycle.end;
    const bool holdsMonthBefore = neighbour.cycle.start == rows.previousCycle.start && neighbour.cycle.end == rows.previousCycle.end;
    if (!holdsMonth && !holdsMonthBefore) return read(expenses, year, month);
    // A window of whole days as the two months' read splits it: the same
    // rows in the same order.
    const BudgetCycle& missing = holdsMonth ? rows.previousCycle : rows.cycle;
    Result<DaySpendingWithMethods> missingRows = expenses.getDaySpendingWithMethods(missing.start, missing.end);
    if (missingRows.isFailure()) return missingRows.failure();
    DaySpendingWithMethods other = std::move(missingRows).value();
    // The neighbour's flag covers its other month too: at worst the year
    // chart reads these months itself.
    rows.plainRows = neighbour.plainRows && other.plainRows;
    if (holdsMonth) {
        rows.current = neighbour.previous;
        rows.currentPaymentMethodIds = neighbour.previousPaymentMethodIds;
        rows.previous = std::move(other.days);
        rows.previousPaymentMethodIds = std::move(other.paymentMethodIds);
    } else {
        rows.previous = neighbour.current;
        rows.previousPaymentMethodIds = neighbour.currentPaymentMethodIds;
        rows.current = std::move(other.days);
        rows.currentPaymentMethodIds = std::move(other.paymentMethodIds);
    }
    return Success<MonthlyExpenseRows>{std::move(rows)};
}

Result<MonthlyExpenseRows> MonthlyExpenseRows::readKeepingMonthBefore(ExpenseRepository& expenses, const MonthlyExpenseRows& earlier) {
    MonthlyExpenseRows rows;
    rows.cycle = earlier.cycle;
    rows.previousCycle = earlier.previousCycle;
    // The month's window of whole days as the two months' read splits it.
    Result<DaySpendingWithMethods> monthRows = expenses.getDaySpendingWithMethods(rows.cycle.start, rows.cycle.end);
    if (monthRows.isFailure()) return monthRows.failure();
    DaySpendingWithMethods month = std::move(monthRows).value();
    // The earlier flag covers its month too: at worst the year chart reads these months itself.
    rows.plainRows = earlier.plainRows && month.plainRows;
    rows.current = std::move(month.days);
    rows.currentPaymentMethodIds = std::move(month.paymentMethodIds);
    rows.previous = earlier.previous;
    rows.previousPaymentMethodIds = earlier.previousPaymentMethodIds;
    return Success<MonthlyExpenseRows>{std::move(rows)};
}

qint64 MonthlyExpenseRows::monthBeforeFromMs() const { return startOfLocalDay(previousCycle.start); }

qint64 MonthlyExpenseRows::monthBeforeToMs() const { return startOfLocalDay(cycle.start); }

QMap<QString, qint64> MonthlyExpenseRows::previousWholeAmounts() const {
    QMap<QString, qint64> totals;
    for (const DaySpendingEntry& entry : previous) {
        if (entry.isExcludedFromBudget) continue;
        totals[entry.categoryId] += static_cast<qint64>(std::trunc(entry.amount));
    }
    return totals;
}

std::optional<QList<PaymentSpendingEntry>> MonthlyExpenseRows::paymentSpending(const QDateTime& start, const QDateTime& end) const {
    const qint64 from = startOfLocalDay(start);
    const qint64 to = startOfNextLocalDay(end);
    if (from < startOfLocalDay(cycle.start) || to > startOfNextLocalDay(cycle.end)) return std::nullopt;
    if (currentPaymentMethodIds.size() != current.size()) return std::nullopt;
    QList<PaymentSpendingEntry> rows;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const DaySpendingEntry& row = current.at(i);
        if (row.dateMs >= from && row.dateMs < to)
            rows.append({row.amount, row.categoryId, row.isExcludedFromBudget, currentPaymentMethodIds.at(i)});
    }
    return rows;
}

std::optional<HeldBucketSums> MonthlyExpenseRows::countedCategorySums(bool previousMonth) const {
    if (!plainRows) return std::nullopt;
    // 2^53: up to there a double adds whole numbers without loss.
    constexpr double kExactWholeNumbers = 9007199254740992.0;
    const QList<DaySpendingEntry>& rows = previousMonth ? previous : current;
    struct Total {
        QString categoryId;
        double sum = 0.0;
    };
    std::vector<Total> totals;
    // The rows share one string per id, so a hash of the few ids finds each total.
    QHash<QString, size_t> totalOf;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (row->isExcludedFromBudget) continue;
        const auto found = totalOf.constFind(row->categoryId);
        const size_t at = found != totalOf.constEnd() ? *found : totalOf.insert(row->categoryId, totals.size()).value();
        if (at == totals.size()) totals.push_back({row->categoryId, 0.0});
        double& sum = totals[at].sum;
        sum += row->amount;
        if (!(std::fabs(row->amount) < kExactWholeNumbers && std::fabs(sum) < kExactWholeNumbers)) return std::nullopt;
    }
    std::vector<std::pair<QByteArray, const Total*>> ordered;
    ordered.reserve(totals.size());
    for (const Total& total : totals) ordered.emplace_back(total.categoryId.toUtf8(), &total);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const BudgetCycle& month = previousMonth ? previousCycle : cycle;
    HeldBucketSums held;
    held.firstMs = startOfLocalDay(month.start);
    held.lastMs = startOfNextLocalDay(month.end) - 1;
    held.sums.reserve(qsizetype(ordered.size()));
    for (const auto& [id, total] : ordered) held.sums.append({std::llround(total->sum), 0, total->categoryId});
    return held;
}

}  // namespace quillet
