/*
 * Places items from left to right in the order they were added and starts a new line when the next
 * one does not fit. `arrange` walks them for a given rectangle and returns the height they need;
 * with `place` set, as `setGeometry` calls it, it also moves them. The layout owns its items and
 * deletes them at its end.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace quillet {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), _gap(spacing), _lineGap(lineSpacing < 0 ? spacing : lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    // The null for an index past the end also stops the destructor's loop.
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : _items) {
        width += item->sizeHint().width() + (width > 0 ? _gap : 0);
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : _items) {
        // A hidden widget takes neither room nor a gap, so its neighbours close up.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize size = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1: in a width of 200 with a
        // gap of 10, two items of 95 fill the line exactly and stay on it. The first item of a
        // line does not wrap, so one wider than the area leaves no empty line above it.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + _lineGap;
            lineHeight = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + _gap;
        lineHeight = std::max(lineHeight, size.height());
    }
    // The top margin is already in y; the bottom one is added here.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace quillet
