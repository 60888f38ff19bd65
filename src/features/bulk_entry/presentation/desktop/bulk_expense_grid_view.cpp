/*
 * Sets up the table over BulkExpenseGridModel, moves the current cell and remembers the last entry
 * cell that was current. Keys arrive by two routes: keyPressEvent while the table itself has the
 * focus, and the delegate's signals while an editor has it. Both routes lead to the same
 * pasteRequested signal and the same moveDown. Column widths are worked out again on each resize,
 * as there is no horizontal scroll bar.
 */
#include "features/bulk_entry/presentation/desktop/bulk_expense_grid_view.h"

#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/bulk_entry/presentation/desktop/bulk_expense_grid_delegate.h"
#include "theme/app_colors.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace quillet {

namespace {

using Grid = BulkExpenseGridModel;
// Widths in pixels: the three narrow columns take 44 + 76 + 40 = 160 before layoutColumns shares
// out the rest.
constexpr int kNumberWidth = 44;
constexpr int kTypeWidth = 76;
constexpr int kRemoveWidth = 40;
constexpr int kRowHeight = 38;

}  // namespace

BulkExpenseGridView::BulkExpenseGridView(BulkExpenseGridModel* model, QWidget* parent)
    : QTableView(parent), _model(model), _delegate(new BulkExpenseGridDelegate(this)) {
    setObjectName(QStringLiteral("bulk_grid"));
    setModel(model);
    setItemDelegate(_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged is what opens a cell as soon as Tab or moveDown reaches it; without it the
    // user would have to start each edit separately.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const AppColors& colours = AppColors::of(this);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; border-radius: 8px; }"
                                 "QHeaderView::section { padding: 8px; border: none; border-bottom: 1px solid %1;"
                                 " font-weight: bold; color: %2; }")
                      .arg(colours.divider.name(), colours.textSecondary.name()));
    connect(_delegate, &BulkExpenseGridDelegate::pasteRequested, this, &BulkExpenseGridView::pasteRequested);
    connect(_delegate, &BulkExpenseGridDelegate::removeRequested, this, &BulkExpenseGridView::removeRequested);
    connect(_delegate, &BulkExpenseGridDelegate::moveDownRequested, this, &BulkExpenseGridView::moveDown);
    layoutColumns();
}

void BulkExpenseGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // A column that is no entry field gives a negative number. The last entry cell is then kept,
    // as it is when the current index becomes invalid, so a paste still has a starting point;
    // before the first one it is row 0, field 0.
    const int field = Grid::fieldOf(current.column());
    if (!current.isValid() || field < 0) return;
    _focusedRow = current.row();
    _focusedField = field;
}

void BulkExpenseGridView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        Q_EMIT pasteRequested();
        event->accept();
        return;
    }
    // With an editor open, Enter is handled by the delegate's event filter, which commits the text
    // before it asks for the move.
    if (state() != EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        moveDown();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void BulkExpenseGridView::moveDown() {
    const QModelIndex current = currentIndex();
    // On the last row nothing moves and no row is added: with 10 rows, index 9 gives 10 >= 10.
    if (!current.isValid() || current.row() + 1 >= _model->rowCount()) return;
    setCurrentIndex(_model->index(current.row() + 1, current.column()));
}

void BulkExpenseGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutColumns();
}

// "#", the type and the remove cross are narrow; the five entry columns
// share the rest equally.
void BulkExpenseGridView::layoutColumns() {
    const int fixed = kNumberWidth + kTypeWidth + kRemoveWidth;
    // A viewport of 1000 gives (1000 - 160) / 5 = 168 per field. At 500 the result would be 68, so
    // the minimum of 80 applies and the columns are wider than the view.
    const int share = std::max(80, (viewport()->width() - fixed) / Grid::kFieldColumns);
    setColumnWidth(Grid::numberColumn, kNumberWidth);
    setColumnWidth(Grid::typeColumn, kTypeWidth);
    for (int field = 0; field < Grid::kFieldColumns; ++field) setColumnWidth(Grid::columnOf(field), share);
    setColumnWidth(Grid::removeColumn, kRemoveWidth);
}

}  // namespace quillet
