/*
 * Cuts the anchor to the window and falls back to a centred square when no area is left.
 */
#include "core/share/share_position_origin.h"

#include <algorithm>

namespace quillet {

QRectF shareOriginFrom(QSizeF windowSize, std::optional<QRectF> anchor) {
    // Written as a negated test so that NaN is replaced too; a positive size also keeps the clamp
    // limits below in order.
    if (!(windowSize.width() > 0) || !(windowSize.height() > 0)) windowSize = QSizeF(1, 1);
    QRectF bounds(QPointF(0, 0), windowSize);
    if (windowSize.width() > 2 && windowSize.height() > 2) bounds = bounds.adjusted(1, 1, -1, -1);
    if (anchor && anchor->width() > 0 && anchor->height() > 0) {
        // In an 800 x 600 window the bounds run from 1 to 799, so an anchor from 780 to 830 keeps
        // 780 to 799. One wholly outside collapses onto an edge with no width.
        const qreal left = std::clamp(anchor->left(), bounds.left(), bounds.right());
        const qreal right = std::clamp(anchor->right(), bounds.left(), bounds.right());
        const qreal top = std::clamp(anchor->top(), bounds.top(), bounds.bottom());
        const qreal bottom = std::clamp(anchor->bottom(), bounds.top(), bounds.bottom());
        if (right - left > 0 && bottom - top > 0) return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    const QPointF centre(windowSize.width() / 2, windowSize.height() / 2);
    return QRectF(centre - QPointF(0.5, 0.5), QSizeF(1, 1));
}

}  // namespace quillet
