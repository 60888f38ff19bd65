#pragma once

#include "models/expense.h"
#include "models/income.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillet {

// The rows of the calendar's day card: the day's expenses in the order
// received, then, when there are incomes, an income heading and the incomes.
class CalendarDayListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { expense, incomeHeading, income };
    static constexpr int kRowKindRole = Qt::UserRole + 1;

    using IncomeCategoryName = std::function<QString(const std::optional<QString>& categoryId)>;

    using QAbstractListModel::QAbstractListModel;

    // A day's rows are few: a change replaces them all.
    void setRows(QList<Expense> expenses, QList<Income> incomes, IncomeCategoryName categoryName);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    RowKind kindAt(int row) const;
    const Expense& expenseAt(int row) const { return _expenses.at(row); }
    const Income& incomeAt(int row) const { return _incomes.at(row - _expenses.size() - 1); }
    QString incomeCategoryName(const Income& income) const { return _categoryName ? _categoryName(income.categoryId) : QString(); }

private:
    QList<Expense> _expenses;
    QList<Income> _incomes;
    IncomeCategoryName _categoryName;
};

}  // namespace quillet
