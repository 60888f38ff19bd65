/*
 * Presents one day's expenses and incomes as a single flat list, deriving the row count, each
 * row's kind and the item lookups from the two list sizes alone.
 */
#include "features/calendar/presentation/calendar_day_list_model.h"

namespace quillet {

void CalendarDayListModel::setRows(QList<Expense> expenses, QList<Income> incomes, IncomeCategoryName categoryName) {
    // Set before the reset ends, since views read the rows again on endResetModel and must not
    // pair new incomes with the old name lookup.
    _categoryName = std::move(categoryName);
    beginResetModel();
    _expenses = std::move(expenses);
    _incomes = std::move(incomes);
    endResetModel();
}

int CalendarDayListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The extra 1 is the heading: 3 expenses and 2 incomes give 6 rows, with the heading at 3 and
    // the incomes at 4 and 5.
    return int(_expenses.size() + (_incomes.isEmpty() ? 0 : 1 + _incomes.size()));
}

// Does no range check: with no incomes, the row just past the expenses would still be called a
// heading, so data() tests against rowCount() first.
CalendarDayListModel::RowKind CalendarDayListModel::kindAt(int row) const {
    if (row < _expenses.size()) return RowKind::expense;
    if (row == _expenses.size()) return RowKind::incomeHeading;
    return RowKind::income;
}

QVariant CalendarDayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == kRowKindRole) return int(kindAt(index.row()));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (kindAt(index.row())) {
        case RowKind::expense: return expenseAt(index.row()).store;
        case RowKind::incomeHeading: return {};
        case RowKind::income: {
            const Income& income = incomeAt(index.row());
            return income.source.value_or(QString());
        }
    }
    return {};
}

}  // namespace quillet
