#pragma once

#include "features/bulk_entry/domain/bulk_expense_row.h"
#include "features/bulk_entry/domain/bulk_workbook_parser.h"
#include "models/category.h"
#include "models/income_category.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

namespace quillet {

// A choice of the category cell: an expense category, or an income one
// with the icon "payments".
struct BulkCategoryOption {
    QString icon;
    QString id;
    QString name;
};

// The rows of the bulk-entry grid as a table: "#", type, the five entry
// columns (date, amount, category, store, memo) and the remove column.
// Every change goes through here, so the rows' tints follow what is typed.
class BulkExpenseGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { numberColumn, typeColumn, dateColumn, amountColumn, categoryColumn, storeColumn, memoColumn, removeColumn,
                  columnCount_ };
    enum Role {
        PlaceholderRole = Qt::UserRole + 1,  // the grey text of an empty cell
        RowStateRole,                         // RowState
        IsIncomeRole,
        HasCategoryOptionsRole,
    };
    enum class RowState { empty, valid, invalid };
    static constexpr int kInitialRows = 5;
    static constexpr int kFieldColumns = 5;  // date, amount, category, store, memo

    // The entry column (0 date .. 4 memo) of a table column, or -1.
    static int fieldOf(int column) { return column >= dateColumn && column <= memoColumn ? column - dateColumn : -1; }
    static int columnOf(int field) { return field + dateColumn; }

    explicit BulkExpenseGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<BulkExpenseRow>& rows() const { return _rows; }
    const BulkExpenseRow& row(int index) const { return _rows[index]; }
    RowState rowState(int index) const;
    int rowCountIn(RowState state) const;

    void setCategories(QList<Category> expense, QList<IncomeCategory> income);
    const QList<Category>& expenseCategories() const { return _expenseCategories; }
    const QList<IncomeCategory>& incomeCategories() const { return _incomeCategories; }
    QList<BulkCategoryOption> categoryOptions(BulkEntryType type) const;

    void addRows(int count);
    // Nothing happens to the last remaining row.
    void removeRowAt(int index);
    // A key that stays with a row while rows around it come and go.
    qint64 rowKey(int index) const { return _keys[index]; }
    // Where the row of `key` is now; -1 when it left the grid.
    int rowOfKey(qint64 key) const { return int(_keys.indexOf(key)); }
    // Removes the rows that were saved: those whose key is among the saved
    // ones and that still hold what was saved (a row edited meanwhile stays).
    void removeSavedRows(const QList<std::pair<qint64, BulkExpenseRow>>& saved);
    // Rows made from workbook records, followed by three empty rows.
    void replaceWithRecords(const QList<BulkRecord>& records);

    // One pasted or imported value into an entry column: the amount in its
    // number form, the category matched by exact name.
    void setCellByColumn(int row, int field, const QString& text);
    // The other type clears the category.
    void setType(int row, BulkEntryType type);
    void chooseCategory(int row, const QString& optionId);

    struct PasteOutcome {
        int lineCount = 0;
        int startRow = 0;
        int startField = 0;
    };
    // Spreadsheet cells from (row, field) on: the grid grows to hold them and
    // keeps three empty rows after the last pasted one; cells past the memo
    // are dropped. None when the text has no line that is not blank.
    std::optional<PasteOutcome> paste(const QString& text, int startRow, int startField);

private:
    std::optional<QString> categoryIdByName(BulkEntryType type, const QString& name) const;
    void writeCell(BulkExpenseRow& row, int field, const QString& text) const;
    void rowChanged(int row);
    void appendEmptyRows(int count);

    QList<BulkExpenseRow> _rows;
    QList<qint64> _keys;  // one per row
    qint64 _nextKey = 1;
    QList<Category> _expenseCategories;
    QList<IncomeCategory> _incomeCategories;
};

}  // namespace quillet
