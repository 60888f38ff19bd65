#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quillet {

// The rectangle, in window coordinates, from which the system share sheet
// opens: the visible part of the control that asked, or a 1 x 1 square in
// the middle of the window when nothing of it is visible.
QRectF shareOriginFrom(QSizeF windowSize, std::optional<QRectF> anchor);

}  // namespace quillet
