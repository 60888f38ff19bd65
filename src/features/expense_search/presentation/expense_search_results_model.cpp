#include "features/expense_search/presentation/expense_search_results_model.h"

#include <algorithm>
#include <utility>

namespace quillet {

using namespace search;

namespace {

ExpenseSearchResultsModel::Entry entryOf(const LedgerRow& row, const QList<ExpenseBrief>& expenses,
                                         const QList<Income>& incomes, bool flat) {
    using Kind = ExpenseSearchResultsModel::Kind;
    if (row.expense) return {Kind::expense, {}, int(row.expense - expenses.constData()), flat};
    return {Kind::income, {}, int(row.income - incomes.constData()), flat};
}

}  // namespace

void ExpenseSearchResultsModel::setResults(QList<ExpenseBrief> expenses, QList<Income> incomes, SortOption sort, bool ascending,
                                           ExpenseRecordPages::Reader readRecords) {
    beginResetModel();
    _pages.reset(std::move(expenses), std::move(readRecords));
    _incomes = std::move(incomes);
    _entries.clear();
    // The rows point into the two lists, which stay as they are from here on.
    const QList<ExpenseBrief>& briefs = _pages.briefs();
    const bool both = !briefs.isEmpty() && !_incomes.isEmpty();
    std::vector<LedgerRow> rows;
    if (both) {
        rows = mergedRows(briefs, _incomes, sort, ascending);
    } else {
        rows.reserve(briefs.size() + _incomes.size());
        for (const ExpenseBrief& expense : briefs) rows.push_back({&expense, nullptr});
        for (const Income& income : std::as_const(_incomes)) rows.push_back({nullptr, &income});
    }
    if (sort == SortOption::date) {
        for (const DayGroup& group : groupByDay(rows, ascending)) {
            _entries.push_back({Kind::dayHeader, group.day, -1, false});
            for (const LedgerRow& row : group.rows) _entries.push_back(entryOf(row, briefs, _incomes, false));
        }
    } else {
        _entries.reserve(rows.size());
        for (const LedgerRow& row : rows) _entries.push_back(entryOf(row, briefs, _incomes, true));
    }
    _given = std::min(int(_entries.size()), kRowsPerFetch);
    loadRows(0, _given);
    endResetModel();
}

void ExpenseSearchResultsModel::loadRows(int first, int last) const {
    // The page of briefs that covers these rows' expenses: in the date and
    // the other sorts alike, the rows meet the expenses in their list order
    // unless incomes come between, so the span is close to the rows.
    int lowest = -1;
    int highest = -1;
    for (int row = first; row < last; ++row) {
        const Entry& entry = _entries[std::size_t(row)];
        if (entry.kind != Kind::expense) continue;
        if (lowest < 0 || entry.index < lowest) lowest = entry.index;
        highest = std::max(highest, entry.index);
    }
    if (lowest >= 0) _pages.load(lowest, highest + 1);
}

int ExpenseSearchResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _given; }

bool ExpenseSearchResultsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && _given < int(_entries.size());
}

void ExpenseSearchResultsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int next = std::min(int(_entries.size()), _given + kRowsPerFetch);
    loadRows(_given, next);
    beginInsertRows({}, _given, next - 1);
    _given = next;
    endInsertRows();
}

QVariant ExpenseSearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& entry = _entries[std::size_t(index.row())];
    switch (role) {
        case KindRole: return int(entry.kind);
        case DayRole: return entry.day;
        case Qt::DisplayRole:
            if (const Expense* expense = expenseAt(index.row())) return expense->store;
            if (const Income* income = incomeAt(index.row())) return income->source.value_or(QString());
            return entry.day;
        default: return {};
    }
}

const Expense* ExpenseSearchResultsModel::expenseAt(int row) const {
    const Entry& entry = entryAt(row);
    return entry.kind == Kind::expense ? &_pages.record(entry.index) : nullptr;
}

const Income* ExpenseSearchResultsModel::incomeAt(int row) const {
    const Entry& entry = entryAt(row);
    return entry.kind == Kind::income ? &_incomes[entry.index] : nullptr;
}

}  // namespace quillet
