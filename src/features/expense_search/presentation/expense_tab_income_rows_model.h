#pragma once

#include "models/income.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>

namespace quillet {

// The date of an income row in the language of the interface: "M/d (E)" in
// the current year, else "25.3/5", "25/3/5" or "3/5/25".
QString incomeTabDateLabel(const QDate& day, const QDate& today);

// The income panel's total: every amount, rounded to a whole number.
qint64 incomeTabTotal(const QList<Income>& incomes);

// The found incomes of the expenses tab, one row each, in display order.
class ExpenseTabIncomeRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // A new result list resets the model; the same rows only repaint.
    void setIncomes(const QList<Income>& incomes);
    // Repaints every row (the category names arrived).
    void refresh();

    const Income& incomeAt(int row) const { return _incomes.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Income> _incomes;
};

}  // namespace quillet
