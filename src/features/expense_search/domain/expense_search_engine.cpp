#include "features/expense_search/domain/expense_search_engine.h"

#include "core/constants/app_limits.h"
#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "models/ledger_sort.h"

#include <algorithm>
#include <map>

namespace quillet::search {

namespace {

QDateTime endOfDaySeconds(const QDate& day) { return QDateTime(day, QTime(23, 59, 59)); }

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

PeriodRange resolvePeriodRange(PeriodFilter period, const QDateTime& now, const std::optional<QDateTime>& earliest,
                               const std::optional<QDateTime>& customStart, const std::optional<QDateTime>& customEnd) {
    const QDate today = now.date();
    const QDateTime endOfToday = endOfDaySeconds(today);
    switch (period) {
        case PeriodFilter::all:
            return {earliest.value_or(minExpenseDate()), endOfDaySeconds(QDate(2099, 12, 31))};
        case PeriodFilter::thisMonth:
            return {calendar::normalizedDate(today.year(), today.month(), 1).startOfDay(), endOfToday};
        case PeriodFilter::lastMonth:
            return {calendar::normalizedDate(today.year(), today.month() - 1, 1).startOfDay(),
                    endOfDaySeconds(calendar::normalizedDate(today.year(), today.month(), 0))};
        case PeriodFilter::last3Months:
            return {calendar::normalizedDate(today.year(), today.month() - 3, 1).startOfDay(), endOfToday};
        case PeriodFilter::custom: break;
    }
    return {customStart.value_or(calendar::normalizedDate(today.year(), today.month(), 1).startOfDay()),
            customEnd.value_or(endOfToday)};
}

QList<Expense> filterExpenses(const QList<Expense>& fetched, const ExpenseCriteria& criteria) {
    const QString query = criteria.query.trimmed().toLower();
    QList<Expense> kept;
    kept.reserve(fetched.size());
    for (const Expense& expense : fetched) {
        // Compared without case, as lower-casing both sides would, but with no
        // lower-cased copy of every store and memo.
        if (!query.isEmpty() && !expense.store.contains(query, Qt::CaseInsensitive) &&
            !(expense.memo && expense.memo->contains(query, Qt::CaseInsensitive)))
            continue;
        if (criteria.categoryIds && !criteria.categoryIds->contains(expense.categoryId)) continue;
        if (criteria.type != ExpenseTypeFilter::all && !matches(criteria.type, expense)) continue;
        if (criteria.paymentMethod && !matchesPaymentMethodFilter(expense.paymentMethodId, *criteria.paymentMethod)) continue;
        kept.append(expense);
    }
    sortExpenses(kept, criteria.sort, criteria.ascending);
    return kept;
}

void sortExpenses(QList<Expense>& expenses, SortOption sort, bool ascending) {
    const int direction = ascending ? 1 : -1;
    auto byKey = [&](const Expense& a, const Expense& b) {
        switch (sort) {
            case SortOption::date: return (ascending ? compareExpenseByDateAsc(a, b) : compareExpenseByDateDesc(a, b)) < 0;
            case SortOption::amount: return direction * threeWay(a.amount, b.amount) < 0;
            case SortOption::store: break;
        }
        return direction * threeWay(a.store, b.store) < 0;
    };
    std::stable_sort(expenses.begin(), expenses.end(), byKey);
}

void sortIncomes(QList<Income>& incomes, SortOption sort, bool ascending) {
    const int direction = ascending ? 1 : -1;
    auto byKey = [&](const Income& a, const Income& b) {
        switch (sort) {
            case SortOption::date: return (ascending ? compareIncomeByDateAsc(a, b) : compareIncomeByDateDesc(a, b)) < 0;
            case SortOption::amount: return direction * threeWay(a.amount, b.amount) < 0;
            case SortOption::store: break;
        }
        return direction * threeWay(a.source.value_or(QString()), b.source.value_or(QString())) < 0;
    };
    std::stable_sort(incomes.begin(), incomes.end(), byKey);
}

QDateTime LedgerRow::dateTime() const {
    return QDateTime::fromMSecsSinceEpoch(expense ? expense->date : income->date);
}

double LedgerRow::amount() const { return expense ? expense->amount : income->amount; }

QString LedgerRow::storeKey() const { return expense ? expense->store : income->source.value_or(QString()); }

std::vector<LedgerRow> mergedRows(const QList<Expense>& expenses, const QList<Income>& incomes, SortOption sort,
                                  bool ascending) {
    std::vector<LedgerRow> rows;
    rows.reserve(expenses.size() + incomes.size());
    for (const Expense& expense : expenses) rows.push_back({&expense, nullptr});
    for (const Income& income : incomes) rows.push_back({nullptr, &income});
    const int direction = ascending ? 1 : -1;
    std::stable_sort(rows.begin(), rows.end(), [&](const LedgerRow& a, const LedgerRow& b) {
        switch (sort) {
            case SortOption::date: {
                const qint64 da = a.expense ? a.expense->date : a.income->date;
                const qint64 db = b.expense ? b.expense->date : b.income->date;
                return direction * threeWay(da, db) < 0;
            }
            case SortOption::amount: return direction * threeWay(a.amount(), b.amount()) < 0;
            case SortOption::store: break;
        }
        return direction * threeWay(a.storeKey(), b.storeKey()) < 0;
    });
    return rows;
}

std::vector<DayGroup> groupByDay(const std::vector<LedgerRow>& rows, bool ascending) {
    std::map<QDate, std::size_t> indexOfDay;
    std::vector<DayGroup> groups;
    for (const LedgerRow& row : rows) {
        const QDate day = row.dateTime().date();
        auto found = indexOfDay.find(day);
        if (found == indexOfDay.end()) {
            found = indexOfDay.emplace(day, groups.size()).first;
            groups.push_back({day, {}});
        }
        groups[found->second].rows.push_back(row);
    }
    std::stable_sort(groups.begin(), groups.end(), [ascending](const DayGroup& a, const DayGroup& b) {
        return ascending ? a.day < b.day : b.day < a.day;
    });
    return groups;
}

SearchSummary summarize(const QList<Expense>& expenses, const QList<Income>& incomes, ExpenseTypeFilter type) {
    SearchSummary summary;
    summary.excludedOnly = type == ExpenseTypeFilter::excludedFromBudget;
    int counted = 0;
    for (const Expense& expense : expenses) {
        if (!summary.excludedOnly && !CycleSpendingService::isBudgetIncluded(expense)) continue;
        ++counted;
        summary.expenseTotal += roundHalfAwayFromZero(expense.amount);
    }
    for (const Income& income : incomes) summary.incomeTotal += roundHalfAwayFromZero(income.amount);
    summary.count = summary.excludedOnly ? counted : counted + int(incomes.size());
    summary.excludedCount = summary.excludedOnly ? 0 : int(expenses.size()) - counted;
    return summary;
}

}  // namespace quillet::search
