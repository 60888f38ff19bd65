/*
 * Flattens search results into one list of rows for a view: day headers followed by their rows
 * under the date sort, plain rows under any other. An entry holds positions in the brief and
 * income lists, not the data, so entries and lists must be replaced together. The view is told of
 * the first _given entries only, and fetchMore raises that count page by page, loading the expense
 * records before announcing the rows. New results either reset the model or, when they begin with
 * the rows already given, continue it in place.
 */
#include "features/expense_search/presentation/expense_search_results_model.h"

#include <algorithm>
#include <utility>

namespace quillet {

using namespace search;

namespace {

// The index is the distance between the row's pointer and the start of the list, so the row must
// point into these very lists and not into copies: a pointer to the third brief gives 2.
ExpenseSearchResultsModel::Entry entryOf(const LedgerRow& row, const QList<ExpenseBrief>& expenses,
                                         const QList<Income>& incomes, bool flat) {
    using Kind = ExpenseSearchResultsModel::Kind;
    if (row.expense) return {Kind::expense, {}, int(row.expense - expenses.constData()), flat};
    return {Kind::income, {}, int(row.income - incomes.constData()), flat};
}

}  // namespace

std::vector<ExpenseSearchResultsModel::Entry> ExpenseSearchResultsModel::entriesOf(const QList<ExpenseBrief>& briefs,
                                                                                   const QList<Income>& incomes,
                                                                                   SortOption sort, bool ascending) {
    std::vector<Entry> entries;
    // Merging is needed only when both lists have rows; a list that stands alone is taken in the
    // order it came.
    const bool both = !briefs.isEmpty() && !incomes.isEmpty();
    std::vector<LedgerRow> rows;
    if (both) {
        rows = mergedRows(briefs, incomes, sort, ascending);
    } else {
        rows.reserve(briefs.size() + incomes.size());
        for (const ExpenseBrief& expense : briefs) rows.push_back({&expense, nullptr});
        for (const Income& income : incomes) rows.push_back({nullptr, &income});
    }
    if (sort == SortOption::date) {
        for (const DayGroup& group : groupByDay(rows, ascending)) {
            // A header belongs to no list, hence index -1. Groups of two rows and one row make
            // five entries: header, row, row, header, row.
            entries.push_back({Kind::dayHeader, group.day, -1, false});
            for (const LedgerRow& row : group.rows) entries.push_back(entryOf(row, briefs, incomes, false));
        }
    } else {
        entries.reserve(rows.size());
        for (const LedgerRow& row : rows) entries.push_back(entryOf(row, briefs, incomes, true));
    }
    return entries;
}

void ExpenseSearchResultsModel::setResults(QList<ExpenseBrief> expenses, QList<Income> incomes, SortOption sort, bool ascending,
                                           ExpenseRecordPages::Reader readRecords) {
    // Built before the lists are moved away below; the positions stay right because a move keeps
    // the order.
    std::vector<Entry> entries = entriesOf(expenses, incomes, sort, ascending);
    beginResetModel();
    // The entries index the two lists, which stay as they are from here on.
    _pages.reset(std::move(expenses), std::move(readRecords));
    _incomes = std::move(incomes);
    _entries = std::move(entries);
    _given = std::min(int(_entries.size()), kRowsPerFetch);
    loadRows(0, _given);
    endResetModel();
}

bool ExpenseSearchResultsModel::givenRowsLead(const std::vector<Entry>& entries, const QList<ExpenseBrief>& expenses,
                                              const QList<Income>& incomes) const {
    // With no rows given there is nothing to keep, and the row range for dataChanged would end at
    // -1, so the caller resets instead. It also resets when the new list is shorter than what the
    // view holds.
    if (_given == 0 || int(entries.size()) < _given) return false;
    for (int row = 0; row < _given; ++row) {
        const Entry& was = _entries[std::size_t(row)];
        const Entry& is = entries[std::size_t(row)];
        if (was.kind != is.kind || was.day != is.day || was.flat != is.flat) return false;
        // Each index is looked up in its own generation of lists, and ids are compared because the
        // same row may sit at another position in the new ones.
        if (was.kind == Kind::expense && _pages.briefs().at(was.index).id != expenses.at(is.index).id) return false;
        if (was.kind == Kind::income && _incomes.at(was.index).id != incomes.at(is.index).id) return false;
    }
    return true;
}

void ExpenseSearchResultsModel::continueResults(QList<ExpenseBrief> expenses, QList<Income> incomes, SortOption sort,
                                                bool ascending, ExpenseRecordPages::Reader readRecords) {
    std::vector<Entry> entries = entriesOf(expenses, incomes, sort, ascending);
    // Has to run before the moves below, as it compares the new lists with those still held.
    if (!givenRowsLead(entries, expenses, incomes)) {
        setResults(std::move(expenses), std::move(incomes), sort, ascending, std::move(readRecords));
        return;
    }
    // Taken before _entries is replaced: afterwards _given would be measured against the longer
    // list and the answer would be lost.
    const bool viewHadAll = _given == int(_entries.size());
    _pages.reset(std::move(expenses), std::move(readRecords));
    _incomes = std::move(incomes);
    _entries = std::move(entries);
    // The given rows now index the new lists, so their records are loaded before dataChanged makes
    // the view read them again.
    loadRows(0, _given);
    emit dataChanged(index(0), index(_given - 1));
    // The view had every row of the first part: it gets the next page as it
    // would have asked for it, and goes on fetching from there.
    if (viewHadAll && canFetchMore({})) fetchMore({});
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
    // One span covers all the expenses found: indexes 4 and 6 load 4 up to but not including 7, so
    // 5 comes along. Rows with headers and incomes only load nothing.
    if (lowest >= 0) _pages.load(lowest, highest + 1);
}

// The list is flat, so a valid parent has no children.
int ExpenseSearchResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _given; }

bool ExpenseSearchResultsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && _given < int(_entries.size());
}

void ExpenseSearchResultsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int next = std::min(int(_entries.size()), _given + kRowsPerFetch);
    loadRows(_given, next);
    // The last row is inclusive here: growing from 100 to 130 rows announces 100 to 129.
    beginInsertRows({}, _given, next - 1);
    _given = next;
    endInsertRows();
}

QVariant ExpenseSearchResultsModel::data(const QModelIndex& index, int role) const {
    // Entries past _given exist but have not been announced, so they give no data.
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

// The pointer leads into the model's own list, so it must not be kept across a call that replaces
// the results.
const Income* ExpenseSearchResultsModel::incomeAt(int row) const {
    const Entry& entry = entryAt(row);
    return entry.kind == Kind::income ? &_incomes[entry.index] : nullptr;
}

}  // namespace quillet
