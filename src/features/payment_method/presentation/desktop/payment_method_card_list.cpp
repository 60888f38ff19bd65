/*
 * Turns mouse events on the cards into the callbacks onEdit, onDelete and onReorder; the model is
 * not changed here. Pressing a handle sets _dragRow, moves then keep _dropSlot up to date for the
 * marker that paintEvent draws, and the release clears both and reports the move. A _dragRow of -1
 * means no drag. Unset callbacks are skipped.
 */
#include "features/payment_method/presentation/desktop/payment_method_card_list.h"

#include "features/payment_method/presentation/desktop/payment_method_card_delegate.h"
#include "features/payment_method/presentation/payment_method_list_model.h"
#include "theme/app_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillet {

using Part = PaymentMethodCardDelegate::Part;

PaymentMethodCardList::PaymentMethodCardList(PaymentMethodListModel* model, const CurrencyFormatter& formatter,
                                             QWidget* parent)
    : QListView(parent), _delegate(new PaymentMethodCardDelegate(formatter, this)) {
    setObjectName(QStringLiteral("payment_method_list"));
    setModel(model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows differ in height (a progress bar, the extra room under the last card), so the view must
    // ask for each size.
    setUniformItemSizes(false);
    // Without tracking, moves arrive only while a button is held and the hover cursors would not
    // change.
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
}

void PaymentMethodCardList::setHandlesShown(bool shown) {
    // The delegate does not tell the view about the change, hence the explicit repaint.
    _delegate->setHandlesShown(shown);
    viewport()->update();
}

// part is a Part value passed as int, because the header only forward-declares the delegate and
// cannot name its nested enum.
QPoint PaymentMethodCardList::partCentre(int row, int part) const {
    const QRect rect = visualRect(model()->index(row, 0));
    return _delegate->partRect(rect, Part(part)).center();
}

void PaymentMethodCardList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
    const Part part = _delegate->partAt(visualRect(index), event->position().toPoint());
    if (part == Part::handle) {
        _dragRow = index.row();
        // No slot until the first move, so a plain press on the handle draws no marker.
        _dropSlot = -1;
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    event->accept();
}

void PaymentMethodCardList::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (_dragRow >= 0) {
        const int from = _dragRow;
        // Slots count the gaps between cards with the dragged one still in place. Dragging row 1
        // to slot 3 reports 2, since taking the card out shifts later places down by one; slot 0
        // stays 0, and slots 1 and 2 mean no move.
        const int slot = dropSlot(point);
        // Cleared before onReorder runs, so a callback that changes the model does not meet a drag
        // still in progress.
        _dragRow = -1;
        _dropSlot = -1;
        viewport()->setCursor(Qt::OpenHandCursor);
        viewport()->update();
        // A slot just before or after the card itself leaves it in place.
        if (slot != from && slot != from + 1 && onReorder) onReorder(from, slot > from ? slot - 1 : slot);
        return;
    }
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    const Part part = _delegate->partAt(visualRect(index), point);
    if (part == Part::edit && onEdit) onEdit(index.row());
    if (part == Part::remove && onDelete) onDelete(index.row());
}

void PaymentMethodCardList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (_dragRow >= 0) {
        const int slot = dropSlot(point);
        // Repaints only when the marker would land elsewhere, not on each mouse move.
        if (slot != _dropSlot) {
            _dropSlot = slot;
            viewport()->update();
        }
        return;
    }
    const QModelIndex index = indexAt(point);
    const Part part = index.isValid() ? _delegate->partAt(visualRect(index), point) : Part::none;
    viewport()->setCursor(part == Part::handle ? Qt::OpenHandCursor
                          : part == Part::none ? Qt::ArrowCursor
                                               : Qt::PointingHandCursor);
}

// Returns the first row whose middle lies below the point, or the row count when there is none.
// With 150-pixel rows from y = 0 the first middle is 74, so y = 73 gives slot 0 and y = 100 gives
// slot 1. An empty list gives 0.
int PaymentMethodCardList::dropSlot(const QPoint& point) const {
    const int rows = model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QRect rect = visualRect(model()->index(row, 0));
        if (point.y() < rect.center().y()) return row;
    }
    return rows;
}

void PaymentMethodCardList::paintEvent(QPaintEvent* event) {
    // The cards go first so that the marker lies on top of them.
    QListView::paintEvent(event);
    if (_dragRow < 0 || _dropSlot < 0) return;
    const int rows = model()->rowCount();
    int y = 0;
    if (_dropSlot < rows) {
        // Half of the 12-pixel gap, which centres the marker between two cards. Above the first
        // card this is negative, and the max below keeps the line in view.
        y = visualRect(model()->index(_dropSlot, 0)).top() - 6;
    } else if (rows > 0) {
        y = visualRect(model()->index(rows - 1, 0)).bottom() - 6;
    }
    QPainter painter(viewport());
    painter.fillRect(QRect(8, std::max(0, y - 1), viewport()->width() - 16, 3), AppColors::primary);
}

}  // namespace quillet
