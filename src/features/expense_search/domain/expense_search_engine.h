#pragma once

#include "features/expense_search/domain/expense_search_filters.h"
#include "models/expense_brief.h"
#include "models/income.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillet::search {

// The bounds of a period, both included, in local time.
struct PeriodRange {
    QDateTime start;
    QDateTime end;
};

// The period's bounds as of `now`. "all" starts at the ledger's earliest
// expense when the source tells it, else at the earliest date the
// application accepts.
PeriodRange resolvePeriodRange(PeriodFilter period, const QDateTime& now, const std::optional<QDateTime>& earliest,
                               const std::optional<QDateTime>& customStart, const std::optional<QDateTime>& customEnd);

// What one run keeps of the expenses it found.
struct ExpenseCriteria {
    QString query;  // as typed; trimmed and lower-cased here
    std::optional<QSet<QString>> categoryIds;  // none: no category filter
    ExpenseTypeFilter type = ExpenseTypeFilter::all;
    std::optional<QString> paymentMethod;
    SortOption sort = SortOption::date;
    bool ascending = false;
};

// The expenses the criteria keep, in the sort's order.
QList<ExpenseBrief> filterExpenses(QList<ExpenseBrief> fetched, const ExpenseCriteria& criteria);
// The test filterExpenses keeps an expense by; none when it keeps all.
std::function<bool(const ExpenseBrief&)> expenseCriteriaTest(const ExpenseCriteria& criteria);
// Of incomes sorted by date, those of the local days from the list's start
// through `lastDay` (newest first: `lastDay` and later), the days a head of
// the expense list covers.
QList<Income> incomesThroughDay(const QList<Income>& sorted, const QDate& lastDay, bool ascending);
void sortExpenses(QList<ExpenseBrief>& expenses, SortOption sort, bool ascending);
void sortIncomes(QList<Income>& incomes, SortOption sort, bool ascending);

// One row of the list that shows expenses and incomes together.
struct LedgerRow {
    const ExpenseBrief* expense = nullptr;
    const Income* income = nullptr;
    QDateTime dateTime() const;
    double amount() const;
    QString storeKey() const;  // the store, or the income's source ("" when absent)
};

// Expenses then incomes, sorted by the key (reversed when descending), with
// no tie-break beyond a stable order.
std::vector<LedgerRow> mergedRows(const QList<ExpenseBrief>& expenses, const QList<Income>& incomes, SortOption sort,
                                  bool ascending);

// Rows grouped by their local calendar day, in the order the sorted rows
// meet them; days oldest first when ascending, else newest first.
struct DayGroup {
    QDate day;
    std::vector<LedgerRow> rows;
};
std::vector<DayGroup> groupByDay(const std::vector<LedgerRow>& rows, bool ascending);

// The figures of the summary bar.
struct SearchSummary {
    bool excludedOnly = false;
    qint64 expenseTotal = 0;
    qint64 incomeTotal = 0;
    int count = 0;
    int excludedCount = 0;
};
SearchSummary summarize(const QList<ExpenseBrief>& expenses, const QList<Income>& incomes, ExpenseTypeFilter type);

}  // namespace quillet::search
