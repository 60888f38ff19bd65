/*
 * Hands found expenses to a list view page by page and builds the texts drawn with them. The page
 * store holds the whole list of briefs, while _given counts the leading rows the view has been
 * told of; rowCount, data and the change signals go by _given alone. setExpenses repaints or
 * resets, continueExpenses extends a list whose beginning is already on show, and fetchMore raises
 * _given. In each case the records are loaded before the signal that lets the view ask for them.
 */
#include "features/expense_search/presentation/expense_tab_rows_model.h"

#include "l10n/interface_date.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quillet {

QString expenseTabDateLabel(const QDate& day, const QDate& today, bool compact) {
    // Whole Qt patterns per language, applied in the interface language's
    // locale so that the weekday is in that language too.
    static const Texts3 thisYear{QStringLiteral("M/d (ddd)"), QStringLiteral("M/d (ddd)"), QStringLiteral("M/d (ddd)")};
    static const Texts3 otherYear{QStringLiteral("yy.M.d (ddd)"), QStringLiteral("yy/M/d (ddd)"), QStringLiteral("ddd M/d/yy")};
    static const Texts3 otherYearCompact{QStringLiteral("yy.M.d"), QStringLiteral("yy/M/d"), QStringLiteral("M/d/yy")};
    // Only the year of today matters, and compact changes nothing within that year: with today in
    // 2026, 5 March 2025 in compact Japanese is "25/3/5".
    const Texts3& pattern = day.year() == today.year() ? thisYear : compact ? otherYearCompact : otherYear;
    return interfaceLocale().toString(day, pattern.current());
}

qint64 expenseTabTotal(const QList<ExpenseBrief>& expenses) {
    double sum = 0;
    for (const ExpenseBrief& expense : expenses)
        if (!expense.isExcludedFromBudget) sum += expense.amount;
    // Cut once, after summing, so that fractions add up first: 10.6 + 10.6 gives 21, not 20.
    return qint64(std::trunc(sum));
}

QString expenseTabInstallmentBadge(const Expense& expense) {
    if (!expense.isInstallment) return {};
    return QStringLiteral("💳 %1/%2").arg(expense.installmentCurrent.value_or(1)).arg(expense.installmentMonths.value_or(1));
}

void ExpenseTabRowsModel::setExpenses(const QList<ExpenseBrief>& expenses, ExpenseRecordPages::Reader readRecords) {
    const QList<ExpenseBrief>& shown = _pages.briefs();
    // Rows count as the same when the ids match in the same order. Other changed fields do not
    // matter here, as the briefs are replaced and the records loaded again anyway.
    const bool sameRows = expenses.size() == shown.size() &&
                          std::equal(expenses.begin(), expenses.end(), shown.begin(),
                                     [](const ExpenseBrief& a, const ExpenseBrief& b) { return a.id == b.id; });
    if (sameRows) {
        // The same rows refreshed: repaint them and keep the scroll position.
        _pages.reset(expenses, std::move(readRecords));
        _pages.load(0, _given);
        if (_given > 0) emit dataChanged(index(0), index(_given - 1));
        return;
    }
    beginResetModel();
    _pages.reset(expenses, std::move(readRecords));
    _given = std::min(int(expenses.size()), kRowsPerFetch);
    _pages.load(0, _given);
    endResetModel();
}

void ExpenseTabRowsModel::continueExpenses(const QList<ExpenseBrief>& expenses, ExpenseRecordPages::Reader readRecords) {
    const QList<ExpenseBrief>& shown = _pages.briefs();
    // With no rows given there is nothing to keep in place, and index(_given - 1) below would be
    // invalid.
    const bool leadsWithGivenRows = _given > 0 && expenses.size() >= _given &&
                                    std::equal(shown.begin(), shown.begin() + _given, expenses.begin(),
                                               [](const ExpenseBrief& a, const ExpenseBrief& b) { return a.id == b.id; });
    if (!leadsWithGivenRows) {
        setExpenses(expenses, std::move(readRecords));
        return;
    }
    // The view had every row of the first part: it gets the next page as it
    // would have asked for it, and goes on fetching from there.
    const bool viewHadAll = _given == shown.size();
    _pages.reset(expenses, std::move(readRecords));
    _pages.load(0, _given);
    emit dataChanged(index(0), index(_given - 1));
    // With 60 rows, all given, and 500 in the new list, rows 0 to 59 are repainted and 60 to 159
    // inserted.
    if (viewHadAll && canFetchMore({})) fetchMore({});
}

void ExpenseTabRowsModel::setSelection(bool selectionMode, const QList<qint64>& selectedIds) {
    if (selectionMode == _selectionMode && selectedIds == _selectedIds) return;
    _selectionMode = selectionMode;
    _selectedIds = selectedIds;
    if (_given > 0) emit dataChanged(index(0), index(_given - 1), {SelectedRole});
}

int ExpenseTabRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _given; }

bool ExpenseTabRowsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && _given < _pages.briefs().size();
}

void ExpenseTabRowsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // The last page may be short: 250 rows are given as 100, 200, then 250.
    const int next = std::min(int(_pages.briefs().size()), _given + kRowsPerFetch);
    _pages.load(_given, next);
    beginInsertRows({}, _given, next - 1);
    _given = next;
    endInsertRows();
}

QVariant ExpenseTabRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _given) return {};
    const ExpenseBrief& expense = briefAt(index.row());
    switch (role) {
        case Qt::DisplayRole: return expenseAt(index.row()).store;
        // A row without an id never shows as selected.
        case SelectedRole: return expense.id && _selectedIds.contains(*expense.id);
        case IdRole: return expense.id ? QVariant(*expense.id) : QVariant();
        default: return {};
    }
}

}  // namespace quillet
