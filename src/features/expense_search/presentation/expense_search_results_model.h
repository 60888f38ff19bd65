#pragma once

#include "features/expense_search/domain/expense_search_engine.h"
#include "features/expense_search/presentation/expense_record_pages.h"

#include <QAbstractListModel>

#include <vector>

namespace quillet {

// The result list of the expense search as rows of one list view: with the
// date sort, a header per day followed by that day's rows; with another
// sort, flat rows that carry their own date. Built again after each run.
// Every row is placed at once, but the view is given them a few screens at
// a time (fetchMore) and an expense's whole record is read with its page,
// so a long result costs what is shown.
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
    static constexpr int kRowsPerFetch = 100;

    using QAbstractListModel::QAbstractListModel;

    void setResults(QList<ExpenseBrief> expenses, QList<Income> incomes, search::SortOption sort, bool ascending,
                    ExpenseRecordPages::Reader readRecords = {});

    // The whole result of which the rows set last were the first part: the
    // rows the view has stay where they are; a result that does not begin
    // with them is set as a new one.
    void continueResults(QList<ExpenseBrief> expenses, QList<Income> incomes, search::SortOption sort, bool ascending,
                         ExpenseRecordPages::Reader readRecords = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Every row of the result, given to the view or not yet.
    int placedRowCount() const { return int(_entries.size()); }
    const Entry& entryAt(int row) const { return _entries[std::size_t(row)]; }
    const Expense* expenseAt(int row) const;
    const Income* incomeAt(int row) const;
    const QList<ExpenseBrief>& expenses() const { return _pages.briefs(); }
    const QList<Income>& incomes() const { return _incomes; }

private:
    static std::vector<Entry> entriesOf(const QList<ExpenseBrief>& briefs, const QList<Income>& incomes, search::SortOption sort,
                                        bool ascending);
    // Whether the rows the view has are the first rows of `entries`.
    bool givenRowsLead(const std::vector<Entry>& entries, const QList<ExpenseBrief>& expenses, const QList<Income>& incomes) const;
    // Reads the records of the expense rows in [first, last) in one go.
    void loadRows(int first, int last) const;

    mutable ExpenseRecordPages _pages;
    QList<Income> _incomes;
    std::vector<Entry> _entries;
    int _given = 0;  // rows the view has
};

}  // namespace quillet
