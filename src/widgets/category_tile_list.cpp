/*
 * Paints the mixed rows of a category list and turns mouse input on them into callbacks for tap,
 * more and reorder. A left press on a tile records the row and starts the long-press timer; if the
 * timer fires on a reorderable row a drag begins, otherwise the release may end as a tap or a
 * press of the more button. During a drag, moves turn the pointer position into an insertion slot,
 * painting draws a line there and the release reports it. The view does not change the model:
 * moving the entry is left to the reorder callback.
 */
#include "widgets/category_tile_list.h"

#include "widgets/category_rows_model.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTimer>

namespace quillet {

namespace {

using Kind = CategoryRowsModel::Kind;

constexpr int kTileHeight = 64;
constexpr int kBandHeight = 36;
constexpr int kHintHeight = 84;
constexpr int kMoreSide = 40;

Kind kindOf(const QModelIndex& index) { return Kind(index.data(CategoryRowsModel::KindRole).toInt()); }

// In a row 360 wide starting at 0 this spans x 311 to 350, centred vertically. The delegate draws
// the icon here and the view tests clicks against the same rectangle, so the two stay in step.
QRect moreArea(const QRect& row) {
    return QRect(row.right() - 8 - kMoreSide, row.center().y() - kMoreSide / 2, kMoreSide, kMoreSide);
}

class CategoryTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        switch (kindOf(index)) {
            case Kind::band: return {option.rect.width(), kBandHeight};
            case Kind::hint: return {option.rect.width(), kHintHeight};
            // Blank rows bring their own height from the model; the other kinds have fixed ones.
            case Kind::space: return {option.rect.width(), index.data(CategoryRowsModel::HeightRole).toInt()};
            case Kind::tile: break;
        }
        return {option.rect.width(), kTileHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppColors& colours = AppColors::of(option.widget ? option.widget->window() : nullptr);
        const QRect rect = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QFont font = option.font;
        switch (kindOf(index)) {
            case Kind::band:
                painter->fillRect(rect, colours.surfaceMuted);
                font.setPixelSize(12);
                font.setWeight(QFont::Bold);
                painter->setFont(font);
                painter->setPen(colours.textSecondary);
                painter->drawText(rect.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width() - 32));
                break;
            case Kind::hint:
                font.setPixelSize(14);
                painter->setFont(font);
                painter->setPen(colours.textSecondary);
                painter->drawText(rect.adjusted(32, 0, -32, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
                break;
            case Kind::space: break;
            case Kind::tile: {
                painter->fillRect(rect, colours.surface);
                const QRectF tile(rect.left() + 16, rect.center().y() - 19.5, 40, 40);
                QPainterPath square;
                square.addRoundedRect(tile, 8, 8);
                painter->fillPath(square, colours.surfaceMuted);
                CategoryIcon::paintGlyph(*painter, tile, index.data(CategoryRowsModel::IconRole).toString(), 20);
                font.setPixelSize(15);
                painter->setFont(font);
                painter->setPen(colours.textPrimary);
                const QRect more = moreArea(rect);
                // The icon tile ends at 56, so in a row 360 wide the name runs from 72 to 303, 8
                // short of the more button.
                const QRect name(int(tile.right()) + 16, rect.top(), more.left() - int(tile.right()) - 24, rect.height());
                // Names come from synchronised rows: drawn as plain text, elided.
                painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                                  painter->fontMetrics().elidedText(text, Qt::ElideRight, name.width()));
                painter->setFont(IconFont::font(22));
                painter->setPen(colours.textSecondary);
                painter->drawText(more, Qt::AlignCenter, IconFont::glyph(QStringLiteral("more_vert")));
                painter->setPen(QPen(colours.dividerLight, 1));
                // The half pixel centres the line on the row's last line of pixels, so
                // antialiasing does not smear it over two.
                painter->drawLine(QPointF(name.left(), rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
                break;
            }
        }
        painter->restore();
    }
};

}  // namespace

CategoryTileList::CategoryTileList(CategoryRowsModel* model, QWidget* parent)
    : QListView(parent), _model(model), _longPress(new QTimer(this)) {
    setModel(model);
    setItemDelegate(new CategoryTileDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // An always visible bar keeps the row width the same whether or not the list overflows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a button is held, and the hover cursor would not
    // change.
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        // On a row that cannot be reordered a long hold changes nothing, and the release can still
        // count as a tap.
        if (_pressRow < 0 || !reorderable(_pressRow)) return;
        _dragRow = _pressRow;
        // No slot yet, so no line is painted until the pointer moves.
        _slot = -1;
        viewport()->setCursor(Qt::ClosedHandCursor);
    });
}

bool CategoryTileList::reorderable(int row) const {
    return row >= 0 && row < _model->rowCount() && _model->entries()[row].reorderable;
}

QRect CategoryTileList::moreRect(int row) const { return moreArea(visualRect(_model->index(row, 0))); }

void CategoryTileList::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    _pressRow = index.isValid() && kindOf(index) == Kind::tile ? index.row() : -1;
    if (_pressRow >= 0) _longPress->start();
}

void CategoryTileList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (_dragRow >= 0) {
        const int slot = slotAt(point);
        if (slot != _slot) {
            _slot = slot;
            viewport()->update();
        }
        return;
    }
    const QModelIndex index = indexAt(point);
    const bool tile = index.isValid() && kindOf(index) == Kind::tile;
    viewport()->setCursor(tile ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CategoryTileList::mouseReleaseEvent(QMouseEvent* event) {
    _longPress->stop();
    const QPoint point = event->position().toPoint();
    if (_dragRow >= 0) {
        // The drag state is copied and cleared before the callback runs, as that may replace the
        // rows.
        const int from = _dragRow;
        const int slot = slotAt(point);
        _dragRow = -1;
        _slot = -1;
        _pressRow = -1;
        viewport()->setCursor(Qt::PointingHandCursor);
        viewport()->update();
        // Slots from and from + 1 are the gaps on either side of the dragged row, so dropping
        // there changes nothing. The slot counts rows as they are before the move: row 3 dropped
        // at slot 6 ends up as row 5.
        if (slot >= 0 && slot != from && slot != from + 1 && onReorder) onReorder(from, slot);
        return;
    }
    const int pressed = _pressRow;
    _pressRow = -1;
    const QModelIndex index = indexAt(point);
    if (pressed < 0 || !index.isValid() || index.row() != pressed) return;
    // The release point decides between the two, and a release in the more area does not fall
    // through to a tap, even when onMore is not set.
    if (moreRect(pressed).contains(point)) {
        if (onMore) onMore(pressed, viewport()->mapToGlobal(moreRect(pressed).bottomLeft()));
    } else if (onTap) {
        onTap(pressed);
    }
}

// Finds the insertion slot for a pointer position by comparing it with the row centres, limited to
// the stretch from the first to the last reorderable row. With rows 3 to 5 each 64 high from y =
// 100, a y of 20 gives 3, 150 gives 4 and 300 gives 6. The result is -1 when no row can be
// reordered.
int CategoryTileList::slotAt(const QPoint& point) const {
    int first = -1;
    int last = -1;
    for (int row = 0; row < _model->rowCount(); ++row) {
        if (!reorderable(row)) continue;
        if (first < 0) first = row;
        last = row;
    }
    if (first < 0) return -1;
    for (int row = first; row <= last; ++row) {
        if (point.y() < visualRect(_model->index(row, 0)).center().y()) return row;
    }
    return last + 1;
}

void CategoryTileList::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (_dragRow < 0 || _slot < 0) return;
    // The slot after the last reorderable row may have no row of its own, or one of another kind
    // such as blank space, so the line then goes at the bottom edge of the row before it.
    const QRect target = _slot < _model->rowCount() && reorderable(_slot)
                             ? visualRect(_model->index(_slot, 0))
                             : visualRect(_model->index(_slot - 1, 0)).translated(0, visualRect(_model->index(_slot - 1, 0)).height());
    QPainter painter(viewport());
    painter.fillRect(QRect(16, target.top() - 1, viewport()->width() - 32, 3), AppColors::primary);
}

}  // namespace quillet
