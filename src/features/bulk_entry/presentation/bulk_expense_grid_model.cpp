/*
 * Holds the grid's rows with a parallel list of keys and tells the view about each change. Typed
 * text is stored as it is by setData, while pasted values go through writeCell, which normalizes
 * the amount and looks up the category. An edit announces its whole row, since the tint from
 * rowState covers all columns. Keys come from a counter that only goes up, so removeSavedRows can
 * find its rows after others have moved. Whatever adds or removes entries of `_rows` must do the
 * same to `_keys`.
 */
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"

#include "features/bulk_entry/domain/bulk_amount.h"
#include "features/bulk_entry/domain/bulk_paste_text.h"
#include "features/bulk_entry/presentation/bulk_expense_texts.h"

#include <QColor>
#include <QHash>

#include <algorithm>

namespace quillet {

namespace {

const QColor kValidTint(0x22, 0xC5, 0x5E, 8);     // 3 %
const QColor kInvalidTint(0xF5, 0x9E, 0x0B, 13);  // 5 %

// The numbers are those of fieldOf and bulk_texts::columnName, so a new order has to be made in
// all three. Any other number gives null, which writeCell takes as nothing to write.
QString* textOf(BulkExpenseRow& row, int field) {
    switch (field) {
        case 0: return &row.dateText;
        case 1: return &row.amountText;
        case 2: return &row.categoryText;
        case 3: return &row.storeText;
        case 4: return &row.memoText;
        default: return nullptr;
    }
}

// The cast only reuses the switch above; the pointer returned is const again, so callers cannot
// write through it.
const QString* textOf(const BulkExpenseRow& row, int field) { return textOf(const_cast<BulkExpenseRow&>(row), field); }

}  // namespace

BulkExpenseGridModel::BulkExpenseGridModel(QObject* parent) : QAbstractTableModel(parent) {
    appendEmptyRows(kInitialRows);
}

// A valid parent is a cell, and the cells of a table have no children.
int BulkExpenseGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

int BulkExpenseGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

BulkExpenseGridModel::RowState BulkExpenseGridModel::rowState(int index) const {
    const BulkExpenseRow& row = _rows[index];
    // Asked first because an empty row also fails isValid and would otherwise get the invalid
    // tint.
    if (row.isEmpty()) return RowState::empty;
    return row.isValid() ? RowState::valid : RowState::invalid;
}

// Parses the texts of every row that is not empty on each call, as states are not stored.
int BulkExpenseGridModel::rowCountIn(RowState state) const {
    int count = 0;
    for (int i = 0; i < _rows.size(); ++i)
        if (rowState(i) == state) ++count;
    return count;
}

QVariant BulkExpenseGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const BulkExpenseRow& row = _rows[index.row()];
    const int column = index.column();
    const int field = fieldOf(column);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (column == numberColumn) return index.row() + 1;
            if (column == typeColumn) {
                // An editor gets the number of the enum (0 expense, 1 income), which setData casts
                // back; the display role gets the translated name.
                if (role == Qt::EditRole) return int(row.type);
                return bulk_texts::typeName(row.type);
            }
            // An editor gets the id of the chosen category, the display role its text. The id is
            // empty when none is set.
            if (column == categoryColumn && role == Qt::EditRole) return row.categoryId.value_or(QString());
            return field >= 0 ? *textOf(row, field) : QVariant();
        case PlaceholderRole:
            switch (column) {
                case dateColumn: return QStringLiteral("yyyy-MM-dd");
                case amountColumn: return QStringLiteral("0");
                case categoryColumn: return bulk_texts::categoryPlaceholder(!categoryOptions(row.type).isEmpty());
                case storeColumn: return bulk_texts::columnName(3);
                case memoColumn: return bulk_texts::columnName(4);
                default: return {};
            }
        case Qt::BackgroundRole:
            switch (rowState(index.row())) {
                case RowState::empty: return {};
                case RowState::valid: return kValidTint;
                case RowState::invalid: return kInvalidTint;
            }
            return {};
        case RowStateRole: return int(rowState(index.row()));
        case IsIncomeRole: return row.type == BulkEntryType::income;
        case HasCategoryOptionsRole: return !categoryOptions(row.type).isEmpty();
        case Qt::TextAlignmentRole:
            return column == numberColumn || column == removeColumn ? int(Qt::AlignCenter) : int(Qt::AlignVCenter | Qt::AlignLeft);
        default: return {};
    }
}

bool BulkExpenseGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= _rows.size()) return false;
    const int column = index.column();
    if (column == typeColumn) {
        setType(index.row(), BulkEntryType(value.toInt()));
        return true;
    }
    const int field = fieldOf(column);
    if (field < 0) return false;
    QString* text = textOf(_rows[index.row()], field);
    // Unchanged text counts as accepted but sends no dataChanged.
    if (*text == value.toString()) return true;
    *text = value.toString();  // typed text stays as typed
    rowChanged(index.row());
    return true;
}

Qt::ItemFlags BulkExpenseGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The type column is named apart because fieldOf gives -1 for it, as it does for the number
    // and remove columns.
    if (index.column() == typeColumn || fieldOf(index.column()) >= 0) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant BulkExpenseGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return bulk_texts::gridHeader(section);
}

void BulkExpenseGridModel::setCategories(QList<Category> expense, QList<IncomeCategory> income) {
    _expenseCategories = std::move(expense);
    _incomeCategories = std::move(income);
    // The placeholder and HasCategoryOptionsRole depend on these lists, so all cells are
    // announced. Without rows, index(0, 0) would be invalid.
    if (!_rows.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(_rows.size()) - 1, columnCount_ - 1));
}

QList<BulkCategoryOption> BulkExpenseGridModel::categoryOptions(BulkEntryType type) const {
    QList<BulkCategoryOption> options;
    if (type == BulkEntryType::expense) {
        for (const Category& category : _expenseCategories) options.append({category.emoji, category.id, category.name});
    } else {
        for (const IncomeCategory& category : _incomeCategories)
            options.append({QStringLiteral("payments"), category.id, category.name});
    }
    return options;
}

std::optional<QString> BulkExpenseGridModel::categoryIdByName(BulkEntryType type, const QString& name) const {
    // The comparison is exact, case included. When two categories share a name, the first is
    // found.
    for (const BulkCategoryOption& option : categoryOptions(type))
        if (option.name == name) return option.id;
    return std::nullopt;
}

void BulkExpenseGridModel::appendEmptyRows(int count) {
    // paste passes 0 or a negative count when the grid is already large enough.
    if (count <= 0) return;
    // Both ends are inclusive: 3 rows added to 5 are announced as 5 to 7.
    beginInsertRows({}, int(_rows.size()), int(_rows.size()) + count - 1);
    _rows.resize(_rows.size() + count);
    while (_keys.size() < _rows.size()) _keys.append(_nextKey++);
    endInsertRows();
}

void BulkExpenseGridModel::addRows(int count) { appendEmptyRows(count); }

void BulkExpenseGridModel::removeRowAt(int index) {
    if (_rows.size() <= 1 || index < 0 || index >= _rows.size()) return;
    beginRemoveRows({}, index, index);
    _rows.removeAt(index);
    _keys.removeAt(index);
    endRemoveRows();
    // The "#" of every later row moved.
    if (index < _rows.size()) Q_EMIT dataChanged(this->index(index, numberColumn), this->index(int(_rows.size()) - 1, numberColumn));
}

void BulkExpenseGridModel::removeSavedRows(const QList<std::pair<qint64, BulkExpenseRow>>& saved) {
    QHash<qint64, const BulkExpenseRow*> savedByKey;
    // The map points into `saved`, which outlives it, so no row is copied.
    for (const auto& [key, row] : saved) savedByKey.insert(key, &row);
    QList<int> doomed;
    for (int i = 0; i < _rows.size(); ++i) {
        const BulkExpenseRow* savedRow = savedByKey.value(_keys[i]);
        // The comparison covers every field of the row, the type and category id included. A key
        // that was not saved gives null.
        if (savedRow && *savedRow == _rows[i]) doomed.append(i);
    }
    if (doomed.isEmpty()) return;
    beginResetModel();
    // Goes from the back so the indexes still to come stay right: with rows 1 and 3 doomed,
    // removing 1 first would move the other to 2.
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
        _rows.removeAt(*it);
        _keys.removeAt(*it);
    }
    endResetModel();
    // Stands after endResetModel because appendEmptyRows announces an insertion of its own, which
    // must not lie inside a reset.
    if (_rows.isEmpty()) appendEmptyRows(1);
}

void BulkExpenseGridModel::replaceWithRecords(const QList<BulkRecord>& records) {
    beginResetModel();
    _rows.clear();
    // The counter `_nextKey` is not set back, so a save of the former rows finds no match among
    // the new ones.
    _keys.clear();
    _rows.reserve(records.size() + 3);
    for (const BulkRecord& record : records) {
        BulkExpenseRow row;
        row.type = record.isIncome ? BulkEntryType::income : BulkEntryType::expense;
        row.dateText = record.date;
        row.amountText = record.amount;
        // The type must be set by now, since it picks the list that is searched. A name without a
        // match gives no id, but its text is kept.
        row.categoryId = categoryIdByName(row.type, record.category);
        row.categoryText = record.category;
        row.storeText = record.store;
        row.memoText = record.memo;
        _rows.append(std::move(row));
    }
    _rows.resize(_rows.size() + 3);
    while (_keys.size() < _rows.size()) _keys.append(_nextKey++);
    endResetModel();
}

void BulkExpenseGridModel::writeCell(BulkExpenseRow& row, int field, const QString& text) const {
    switch (field) {
        case 1: row.amountText = normalizedBulkAmountText(text); break;
        case 2:
            row.categoryId = categoryIdByName(row.type, text);
            row.categoryText = text;
            break;
        default:
            if (QString* target = textOf(row, field)) *target = text;
    }
}

void BulkExpenseGridModel::setCellByColumn(int row, int field, const QString& text) {
    if (row < 0 || row >= _rows.size()) return;
    writeCell(_rows[row], field, text);
    rowChanged(row);
}

void BulkExpenseGridModel::setType(int row, BulkEntryType type) {
    // Choosing the type a row already has returns here, so its category is not cleared.
    if (row < 0 || row >= _rows.size() || _rows[row].type == type) return;
    _rows[row].type = type;
    _rows[row].categoryId.reset();
    _rows[row].categoryText.clear();
    rowChanged(row);
}

void BulkExpenseGridModel::chooseCategory(int row, const QString& optionId) {
    if (row < 0 || row >= _rows.size()) return;
    // An id that is not among the options of the row's type leaves the row as it was.
    for (const BulkCategoryOption& option : categoryOptions(_rows[row].type)) {
        if (option.id != optionId) continue;
        _rows[row].categoryId = option.id;
        _rows[row].categoryText = option.name;
        rowChanged(row);
        return;
    }
}

std::optional<BulkExpenseGridModel::PasteOutcome> BulkExpenseGridModel::paste(const QString& text, int startRow,
                                                                              int startField) {
    // The upper bound is not negative: the constructor, both removals and replaceWithRecords each
    // leave at least one row.
    startRow = std::clamp(startRow, 0, int(_rows.size()) - 1);
    startField = std::clamp(startField, 0, kFieldColumns - 1);
    const QList<QStringList> lines = splitPastedCells(text);
    if (lines.isEmpty()) return std::nullopt;

    // With 5 rows, 4 lines pasted at row 3 need 3 + 4 - 5 = 2 more. This comes before the loop
    // because growing `_rows` could move the rows that `row` refers to.
    appendEmptyRows(startRow + int(lines.size()) - int(_rows.size()));
    for (int k = 0; k < lines.size(); ++k) {
        BulkExpenseRow& row = _rows[startRow + k];
        for (int j = 0; j < lines[k].size(); ++j) {
            const int field = startField + j;
            if (field >= kFieldColumns) break;
            // Trimming also takes off the carriage return that splitPastedCells leaves on the last
            // cell of a line.
            writeCell(row, field, lines[k][j].trimmed());
        }
    }
    const int lastPasted = startRow + int(lines.size()) - 1;
    Q_EMIT dataChanged(index(startRow, 0), index(lastPasted, columnCount_ - 1));
    // In the same example the last pasted row is 6 of 7 rows, so 6 + 1 + 3 - 7 = 3 empty ones
    // follow. Empty rows already there count towards the three.
    appendEmptyRows(lastPasted + 1 + 3 - int(_rows.size()));
    return PasteOutcome{int(lines.size()), startRow, startField};
}

void BulkExpenseGridModel::rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount_ - 1)); }

}  // namespace quillet
