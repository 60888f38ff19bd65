#include "features/expense_search/presentation/expense_search_results_model.h"

#include <utility>

namespace quillet {

using namespace search;

namespace {

ExpenseSearchResultsModel::Entry entryOf(const LedgerRow& row, const QList<Expense>& expenses,
                                         const QList<Income>& incomes, bool flat) {
    using Kind = ExpenseSearchResultsModel::Kind;
    if (row.expense) return {Kind::expense, {}, int(row.expense - expenses.constData()), flat};
    return {Kind::income, {}, int(row.income - incomes.constData()), flat};
}

}  // namespace

void ExpenseSearchResultsModel::setResults(QList<Expense> expenses, QList<Income> incomes, SortOption sort, bool ascending) {
    beginResetModel();
    _expenses = std::move(expenses);
    _incomes = std::move(incomes);
    _entries.clear();
    // The rows point into the two lists, which stay as they are from here on.
    const bool both = !_expenses.isEmpty() && !_incomes.isEmpty();
    std::vector<LedgerRow> rows;
    if (both) {
        rows = mergedRows(_expenses, _incomes, sort, ascending);
    } else {
        rows.reserve(_expenses.size() + _incomes.size());
        for (const Expense& expense : std::as_const(_expenses)) rows.push_back({&expense, nullptr});
        for (const Income& income : std::as_const(_incomes)) rows.push_back({nullptr, &income});
    }
    if (sort == SortOption::date) {
        for (const DayGroup& group : groupByDay(rows, ascending)) {
            _entries.push_back({Kind::dayHeader, group.day, -1, false});
            for (const LedgerRow& row : group.rows) _entries.push_back(entryOf(row, _expenses, _incomes, false));
        }
    } else {
        _entries.reserve(rows.size());
        for (const LedgerRow& row : rows) _entries.push_back(entryOf(row, _expenses, _incomes, true));
    }
    endResetModel();
}

int ExpenseSearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_entries.size());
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
    return entry.kind == Kind::expense ? &_expenses[entry.index] : nullptr;
}

const Income* ExpenseSearchResultsModel::incomeAt(int row) const {
    const Entry& entry = entryAt(row);
    return entry.kind == Kind::income ? &_incomes[entry.index] : nullptr;
}

}  // namespace quillet
