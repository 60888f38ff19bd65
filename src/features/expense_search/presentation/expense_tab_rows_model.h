#pragma once

#include "models/expense.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>

namespace quillet {

// The date line of a result row in the interface language: "3/5 (목)" in the
// current year; else with the year, "26.3.5 (목)", "26/3/5 (木)", "Thu 3/5/26"
// when the row is wide and without the weekday when it is compact.
QString expenseTabDateLabel(const QDate& day, const QDate& today, bool compact);

// The panel's total: the rows counted in the budget, summed and truncated.
qint64 expenseTabTotal(const QList<Expense>& expenses);

// "💳 3/12", each part 1 when missing; empty when it is no instalment.
QString expenseTabInstallmentBadge(const Expense& expense);

// The found expenses of the expenses tab, one row each, in display order,
// with the selection the panel draws.
class ExpenseTabRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1, IdRole };

    using QAbstractListModel::QAbstractListModel;

    // A new result list resets the model; the same rows only repaint.
    void setExpenses(const QList<Expense>& expenses);
    void setSelection(bool selectionMode, const QList<qint64>& selectedIds);

    const Expense& expenseAt(int row) const { return _expenses.at(row); }
    bool selectionMode() const { return _selectionMode; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Expense> _expenses;
    bool _selectionMode = false;
    QList<qint64> _selectedIds;
};

}  // namespace quillet
