#include "features/expense_search/presentation/expense_tab_rows_model.h"

#include "features/expense/domain/cycle_spending_service.h"

#include "l10n/interface_date.h"

#include <QLocale>

#include <cmath>

namespace quillet {

QString expenseTabDateLabel(const QDate& day, const QDate& today, bool compact) {
    // Whole Qt patterns per language, applied in the interface language's
    // locale so that the weekday is in that language too.
    static const Texts3 thisYear{QStringLiteral("M/d (ddd)"), QStringLiteral("M/d (ddd)"), QStringLiteral("M/d (ddd)")};
    static const Texts3 otherYear{QStringLiteral("yy.M.d (ddd)"), QStringLiteral("yy/M/d (ddd)"), QStringLiteral("ddd M/d/yy")};
    static const Texts3 otherYearCompact{QStringLiteral("yy.M.d"), QStringLiteral("yy/M/d"), QStringLiteral("M/d/yy")};
    const Texts3& pattern = day.year() == today.year() ? thisYear : compact ? otherYearCompact : otherYear;
    return interfaceLocale().toString(day, pattern.current());
}

qint64 expenseTabTotal(const QList<Expense>& expenses) {
    double sum = 0;
    for (const Expense& expense : expenses)
        if (CycleSpendingService::isBudgetIncluded(expense)) sum += expense.amount;
    return qint64(std::trunc(sum));
}

QString expenseTabInstallmentBadge(const Expense& expense) {
    if (!expense.isInstallment) return {};
    return QStringLiteral("💳 %1/%2").arg(expense.installmentCurrent.value_or(1)).arg(expense.installmentMonths.value_or(1));
}

void ExpenseTabRowsModel::setExpenses(const QList<Expense>& expenses) {
    const bool sameRows = expenses.size() == _expenses.size() &&
                          std::equal(expenses.begin(), expenses.end(), _expenses.begin(), [](const Expense& a, const Expense& b) {
                              return a.id == b.id;
                          });
    if (sameRows) {
        // The same rows refreshed: repaint them and keep the scroll position.
        _expenses = expenses;
        if (!_expenses.isEmpty()) emit dataChanged(index(0), index(int(_expenses.size()) - 1));
        return;
    }
    beginResetModel();
    _expenses = expenses;
    endResetModel();
}

void ExpenseTabRowsModel::setSelection(bool selectionMode, const QList<qint64>& selectedIds) {
    if (selectionMode == _selectionMode && selectedIds == _selectedIds) return;
    _selectionMode = selectionMode;
    _selectedIds = selectedIds;
    if (!_expenses.isEmpty()) emit dataChanged(index(0), index(int(_expenses.size()) - 1), {SelectedRole});
}

int ExpenseTabRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_expenses.size()); }

QVariant ExpenseTabRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _expenses.size()) return {};
    const Expense& expense = _expenses.at(index.row());
    switch (role) {
        case Qt::DisplayRole: return expense.store;
        case SelectedRole: return expense.id && _selectedIds.contains(*expense.id);
        case IdRole: return expense.id ? QVariant(*expense.id) : QVariant();
        default: return {};
    }
}

}  // namespace quillet
