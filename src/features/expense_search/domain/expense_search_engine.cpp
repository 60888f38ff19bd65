/*
 * Turns search criteria into the rows and figures of a result list. A period becomes concrete
 * bounds, fetched expenses are filtered and sorted in place, and incomes are sorted by the same
 * options. mergedRows then joins both lists into rows and groupByDay splits those by day, while
 * summarize works on the lists directly. Rows hold pointers into the two lists, so the lists must
 * outlive the rows and day groups and stay unmodified meanwhile.
 */
#include "features/expense_search/domain/expense_search_engine.h"

#include "core/constants/app_limits.h"
#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/expense/domain/expense_text_match.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "models/ledger_sort.h"

#include <algorithm>
#include <map>
#include <optional>

namespace quillet::search {

namespace {

QDateTime endOfDaySeconds(const QDate& day) { return QDateTime(day, QTime(23, 59, 59)); }

// Needs only operator<, so one helper serves dates, amounts and strings. The result is -1, 0 or 1,
// which a caller multiplies by its direction to reverse an order while ties stay 0.
template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Every bound derives from the `now` passed in, never from the clock, so one run sees one "today".
// The custom bounds are read only for the custom period.
PeriodRange resolvePeriodRange(PeriodFilter period, const QDateTime& now, const std::optional<QDateTime>& earliest,
                               const std::optional<QDateTime>& customStart, const std::optional<QDateTime>& customEnd) {
    const QDate today = now.date();
    const QDateTime endOfToday = endOfDaySeconds(today);
    switch (period) {
        case PeriodFilter::all:
            // The far upper bound lets in expenses dated after today, which the month periods
            // below cut off at the end of today.
            return {earliest.value_or(minExpenseDate()), endOfDaySeconds(QDate(2099, 12, 31))};
        case PeriodFilter::thisMonth:
            return {calendar::normalizedDate(today.year(), today.month(), 1).startOfDay(), endOfToday};
        case PeriodFilter::lastMonth:
            // In January the month passed is 0, and the end is asked for as day 0 of this month;
            // normalizedDate is relied on to carry both over. On 15 January 2025 the range runs
            // from 1 to 31 December 2024.
            return {calendar::normalizedDate(today.year(), today.month() - 1, 1).startOfDay(),
                    endOfDaySeconds(calendar::normalizedDate(today.year(), today.month(), 0))};
        case PeriodFilter::last3Months:
            // Counts three months back from the current one and starts on the first: on 15 May the
            // range begins on 1 February and ends with 15 May.
            return {calendar::normalizedDate(today.year(), today.month() - 3, 1).startOfDay(), endOfToday};
        case PeriodFilter::custom: break;
    }
    // Each missing bound is filled in on its own, from the start of this month or the end of
    // today; a given bound is used as it is, time of day included.
    return {customStart.value_or(calendar::normalizedDate(today.year(), today.month(), 1).startOfDay()),
            customEnd.value_or(endOfToday)};
}

// An empty function stands for "keep everything", which lets filterExpenses skip the pass over the
// list. Test the result before calling it, since calling an empty std::function throws.
std::function<bool(const ExpenseBrief&)> expenseCriteriaTest(const ExpenseCriteria& criteria) {
    const QString needle = expenseSearchNeedle(criteria.query);
    if (needle.isEmpty() && !criteria.categoryIds && criteria.type == ExpenseTypeFilter::all && !criteria.paymentMethod)
        return {};
    // Needle and criteria are captured by value, so the test may outlive the caller's criteria,
    // and the query is normalized once rather than for each expense.
    return [needle, criteria](const ExpenseBrief& expense) {
        if (!needle.isEmpty() && !briefHoldsNeedle(expense, needle)) return false;
        // An absent set means no category filter, but a set that is present and empty rejects
        // every expense.
        if (criteria.categoryIds && !criteria.categoryIds->contains(expense.categoryId)) return false;
        if (criteria.type != ExpenseTypeFilter::all && !matches(criteria.type, expense)) return false;
        if (criteria.paymentMethod && !matchesPaymentMethodFilter(expense.paymentMethodId, *criteria.paymentMethod)) return false;
        return true;
    };
}

QList<ExpenseBrief> filterExpenses(QList<ExpenseBrief> fetched, const ExpenseCriteria& criteria) {
    // In place: the records are neither copied nor moved unless one goes.
    if (const auto kept = expenseCriteriaTest(criteria))
        fetched.removeIf([&](const ExpenseBrief& expense) { return !kept(expense); });
    sortExpenses(fetched, criteria.sort, criteria.ascending);
    return fetched;
}

// Whole local days are compared, not times, so every income of `lastDay` is kept however late it
// falls.
QList<Income> incomesThroughDay(const QList<Income>& sorted, const QDate& lastDay, bool ascending) {
    QList<Income> kept;
    for (const Income& income : sorted) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(income.date).date();
        // Stopping at the first day past the limit relies on the input order matching `ascending`.
        // With lastDay 5 March, an ascending list stops at 6 March and a descending one at 4
        // March.
        if (ascending ? day > lastDay : day < lastDay) break;
        kept.append(income);
    }
    return kept;
}

void sortExpenses(QList<ExpenseBrief>& expenses, SortOption sort, bool ascending) {
    const int direction = ascending ? 1 : -1;
    // compareExpenseByDateDesc's order, over the fields a brief keeps for it.
    auto byDateDesc = [](const ExpenseBrief& a, const ExpenseBrief& b) {
        // Negative means `a` comes first, so the later date gives -1.
        if (a.date != b.date) return b.date < a.date ? -1 : 1;
        return compareLedgerTieBreakDesc(a.cloudId, a.createdAt, a.id, b.cloudId, b.createdAt, b.id);
    };
    auto byKey = [&](const ExpenseBrief& a, const ExpenseBrief& b) {
        switch (sort) {
            // Ascending negates the whole comparison, tie-break included, so the two date orders
            // mirror each other exactly.
            case SortOption::date: return (ascending ? -byDateDesc(a, b) : byDateDesc(a, b)) < 0;
            // Equal amounts compare as 0 in both directions and so keep their incoming order.
            // Descending, 5 against 9 gives -1 times -1, which is not below 0, so 9 goes first.
            case SortOption::amount: return direction * threeWay(a.amount, b.amount) < 0;
            case SortOption::store: break;
        }
        return direction * threeWay(a.store, b.store) < 0;
    };
    // A read comes newest first already; a stable sort of sorted rows keeps them as they are.
    if (!std::is_sorted(expenses.cbegin(), expenses.cend(), byKey)) std::stable_sort(expenses.begin(), expenses.end(), byKey);
}

void sortIncomes(QList<Income>& incomes, SortOption sort, bool ascending) {
    const int direction = ascending ? 1 : -1;
    auto byKey = [&](const Income& a, const Income& b) {
        switch (sort) {
            case SortOption::date: return (ascending ? compareIncomeByDateAsc(a, b) : compareIncomeByDateDesc(a, b)) < 0;
            case SortOption::amount: return direction * threeWay(a.amount, b.amount) < 0;
            case SortOption::store: break;
        }
        // An income without a source sorts as an empty string, ahead of named ones when ascending.
        return direction * threeWay(a.source.value_or(QString()), b.source.value_or(QString())) < 0;
    };
    std::stable_sort(incomes.begin(), incomes.end(), byKey);
}

// Like the two accessors below, takes the income whenever `expense` is null, so a row must have
// exactly one of its pointers set.
QDateTime LedgerRow::dateTime() const {
    return QDateTime::fromMSecsSinceEpoch(expense ? expense->date : income->date);
}

double LedgerRow::amount() const { return expense ? expense->amount : income->amount; }

QString LedgerRow::storeKey() const { return expense ? expense->store : income->source.value_or(QString()); }

std::vector<LedgerRow> mergedRows(const QList<ExpenseBrief>& expenses, const QList<Income>& incomes, SortOption sort,
                                  bool ascending) {
    std::vector<LedgerRow> rows;
    rows.reserve(expenses.size() + incomes.size());
    // Expenses go in first; as both the merge and the sort below are stable, an expense precedes
    // an income of equal key in either direction.
    for (const ExpenseBrief& expense : expenses) rows.push_back({&expense, nullptr});
    for (const Income& income : incomes) rows.push_back({nullptr, &income});
    const int direction = ascending ? 1 : -1;
    auto byKey = [&](const LedgerRow& a, const LedgerRow& b) {
        switch (sort) {
            case SortOption::date: {
                // The raw milliseconds are compared, which spares building a QDateTime for each
                // comparison.
                const qint64 da = a.expense ? a.expense->date : a.income->date;
                const qint64 db = b.expense ? b.expense->date : b.income->date;
                return direction * threeWay(da, db) < 0;
            }
            case SortOption::amount: return direction * threeWay(a.amount(), b.amount()) < 0;
            case SortOption::store: break;
        }
        return direction * threeWay(a.storeKey(), b.storeKey()) < 0;
    };
    // Both lists come sorted by the key: a stable merge of the two runs is
    // what the stable sort gives, in linear time.
    const auto incomesStart = rows.begin() + expenses.size();
    // Merging is valid only if each run is already in this order, so both are checked, and lists
    // sorted some other way fall back to a full sort.
    if (std::is_sorted(rows.begin(), incomesStart, byKey) && std::is_sorted(incomesStart, rows.end(), byKey))
        std::inplace_merge(rows.begin(), incomesStart, rows.end(), byKey);
    else
        std::stable_sort(rows.begin(), rows.end(), byKey);
    return rows;
}

// Handles rows in any order: the map finds a day's existing group when the rows come back to it,
// as they can when sorted by amount or store. Within a group the rows keep their incoming order.
std::vector<DayGroup> groupByDay(const std::vector<LedgerRow>& rows, bool ascending) {
    std::map<QDate, std::size_t> indexOfDay;
    std::vector<DayGroup> groups;
    // Sorted rows come day by day: the current day's bounds are kept, so a
    // row's local day is worked out only when it leaves them.
    qint64 dayStart = 0;
    // Equal bounds form an empty interval, so the first row always takes the slow path.
    qint64 nextDayStart = 0;
    QDate boundedDay;  // the day of those bounds, when they hold
    std::size_t current = 0;
    auto startOf = [](const QDate& day) -> std::optional<qint64> {
        const QDateTime first = day.startOfDay();
        return first.isValid() ? std::optional<qint64>(first.toMSecsSinceEpoch()) : std::nullopt;
    };
    for (const LedgerRow& row : rows) {
        const qint64 ms = row.expense ? row.expense->date : row.income->date;
        if (ms < dayStart || ms >= nextDayStart) {
            const QDate day = row.dateTime().date();
            auto found = indexOfDay.find(day);
            if (found == indexOfDay.end()) {
                found = indexOfDay.emplace(day, groups.size()).first;
                groups.push_back({day, {}});
            }
            current = found->second;
            // The day beside the last one shares a bound with it: one local
            // time conversion less per day of a long list.
            const bool before = boundedDay.isValid() && day == boundedDay.addDays(-1);
            const bool after = boundedDay.isValid() && day == boundedDay.addDays(1);
            // Moving from 5 to 6 March, the old end is the new start and only the start of 7 March
            // is computed; moving back to 4 March, the old start is the new end.
            const std::optional<qint64> first = after ? std::optional<qint64>(nextDayStart) : startOf(day);
            const std::optional<qint64> next = before ? std::optional<qint64>(dayStart) : startOf(day.addDays(1));
            const bool bounded = first && next;
            // If either bound is unavailable the interval is emptied again, so the next row works
            // out its own day, and the invalid boundedDay keeps these zeros from being reused as
            // real bounds.
            dayStart = bounded ? *first : 0;
            nextDayStart = bounded ? *next : 0;
            boundedDay = bounded ? day : QDate();
        }
        groups[current].rows.push_back(row);
    }
    // Needed because rows sorted by amount or store meet the days in no date order.
    std::stable_sort(groups.begin(), groups.end(), [ascending](const DayGroup& a, const DayGroup& b) {
        return ascending ? a.day < b.day : b.day < a.day;
    });
    return groups;
}

// When the type asks for excluded expenses, every expense passed in counts without a look at its
// flag, so the list must already be filtered by that type. Otherwise flagged expenses are left out
// of the total and reported in excludedCount.
SearchSummary summarize(const QList<ExpenseBrief>& expenses, const QList<Income>& incomes, ExpenseTypeFilter type) {
    SearchSummary summary;
    summary.excludedOnly = type == ExpenseTypeFilter::excludedFromBudget;
    int counted = 0;
    for (const ExpenseBrief& expense : expenses) {
        if (!summary.excludedOnly && expense.isExcludedFromBudget) continue;
        ++counted;
        // Each amount is rounded before it is added, so two amounts of 1.4 total 2, not 3.
        summary.expenseTotal += roundHalfAwayFromZero(expense.amount);
    }
    for (const Income& income : incomes) summary.incomeTotal += roundHalfAwayFromZero(income.amount);
    // Incomes add to the count only outside the excluded-only mode; incomeTotal is summed in both.
    summary.count = summary.excludedOnly ? counted : counted + int(incomes.size());
    summary.excludedCount = summary.excludedOnly ? 0 : int(expenses.size()) - counted;
    return summary;
}

}  // namespace quillet::search
