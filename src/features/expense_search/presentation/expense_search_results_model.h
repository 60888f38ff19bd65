#pragma once

#include "features/expense_search/domain/expense_search_engine.h"

#include <QAbstractListModel>

#include <vector>

namespace quillet {

// The result list of the expense search as rows of one list view: with the
// date sort, a header per day followed by that day's rows; with another
// sort, flat rows that carry their own date. Built again after each run.
class ExpenseSearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { dayHeader, expense, income };
    struct Entry {
        Kind kind = Kind::expense;
        QDate day;          // headers
        int index = -1;     // into the expenses or the incomes
        bool flat = false;  // a row outside day groups, with its date label
    };
    enum Roles { KindRole = Qt::UserRole + 1, DayRole };

    using QAbstractListModel::QAbstractListModel;

    void setResults(QList<Expense> expenses, QList<Income> incomes, search::SortOption sort, bool ascending);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Entry& entryAt(int row) const { return _entries[std::size_t(row)]; }
    const Expense* expenseAt(int row) const;
    const Income* incomeAt(int row) const;
    const QList<Expense>& expenses() const { return _expenses; }
    const QList<Income>& incomes() const { return _incomes; }

private:
    QList<Expense> _expenses;
    QList<Income> _incomes;
    std::vector<Entry> _entries;
};

}  // namespace quillet
