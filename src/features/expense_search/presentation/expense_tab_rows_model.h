#pragma once

#include "features/expense_search/presentation/expense_record_pages.h"
#include "models/expense.h"
#include "models/expense_brief.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>

namespace quillet {

// The date line of a result row in the interface language: "3/5 (목)" in the
// current year; else with the year, "26.3.5 (목)", "26/3/5 (木)", "Thu 3/5/26"
// when the row is wide and without the weekday when it is compact.
QString expenseTabDateLabel(const QDate& day, const QDate& today, bool compact);

// The panel's total: the rows counted in the budget, summed and truncated.
qint64 expenseTabTotal(const QList<ExpenseBrief>& expenses);

// "💳 3/12", each part 1 when missing; empty when it is no instalment.
QString expenseTabInstallmentBadge(const Expense& expense);

// The found expenses of the expenses tab, one row each, in display order,
// with the selection the panel draws. The view is given the rows a few
// screens at a time (fetchMore), each page's whole records read with it.
class ExpenseTabRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1, IdRole };

    using QAbstractListModel::QAbstractListModel;

    static constexpr int kRowsPerFetch = 100;

    // A new result list resets the model; the same rows read their records
    // again and repaint, keeping the rows the view has.
    void setExpenses(const QList<ExpenseBrief>& expenses, ExpenseRecordPages::Reader readRecords = {});
    // The whole list of which the rows set last were the first part: the
    // rows the view has stay where they are; a list that does not begin with
    // them is set as a new one.
    void continueExpenses(const QList<ExpenseBrief>& expenses, ExpenseRecordPages::Reader readRecords = {});
    void setSelection(bool selectionMode, const QList<qint64>& selectedIds);

    const Expense& expenseAt(int row) const { return _pages.record(row); }
    const ExpenseBrief& briefAt(int row) const { return _pages.briefs().at(row); }
    bool selectionMode() const { return _selectionMode; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    mutable ExpenseRecordPages _pages;
    int _given = 0;  // rows the view has
    bool _selectionMode = false;
    QList<qint64> _selectedIds;
};

}  // namespace quillet
