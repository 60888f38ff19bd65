/*
 * Paints an icon-font glyph in its category's colour, with a rounded tile behind it when asked.
 * The constructor resolves the given name and keeps the result; painting looks the entry up again
 * from that stored name to get the colours. The widget is fixed to its size hint at construction.
 */
#include "widgets/category_icon.h"

#include "theme/app_colors.h"
#include "theme/category_icons.h"
#include "theme/icon_font.h"

#include <QPainter>

namespace quillet {

CategoryIcon::CategoryIcon(std::optional<QString> iconName, qreal size, bool showBackground,
                           std::optional<qreal> containerSize, std::optional<qreal> borderRadius, QWidget* parent)
    : QWidget(parent),
      _resolved(CategoryIcons::resolve(iconName).iconName),
      _size(size),
      _showBackground(showBackground),
      _containerSize(containerSize),
      _borderRadius(borderRadius) {
    setObjectName(QStringLiteral("category_icon"));
    setFixedSize(sizeHint());
}

// Without explicit values both follow the glyph: a size of 20 gives a tile of 50 with a radius of
// 15.
qreal CategoryIcon::tileSide() const { return _containerSize.value_or(_size * 2.5); }
qreal CategoryIcon::tileRadius() const { return _borderRadius.value_or(tileSide() * 0.3); }

QSize CategoryIcon::sizeHint() const {
    // Rounded up so that a fractional tile is not cut: a side of 41.25 gets a 42 pixel widget.
    const int side = static_cast<int>(std::ceil(_showBackground ? tileSide() : _size));
    return QSize(side, side);
}

void CategoryIcon::paintEvent(QPaintEvent*) {
    const CategoryIconData& entry = CategoryIcons::resolve(_resolved);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_showBackground) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::of(this).isDark ? entry.darkBackground : entry.lightBackground);
        painter.drawRoundedRect(QRectF(0, 0, tileSide(), tileSide()), tileRadius(), tileRadius());
    }
    paintGlyph(painter, rect(), _resolved, _size);
}

void CategoryIcon::paintGlyph(QPainter& painter, const QRectF& area, const std::optional<QString>& iconName, qreal size) {
    const CategoryIconData& entry = CategoryIcons::resolve(iconName);
    // Saving and restoring leaves the caller's pen and font as they were.
    painter.save();
    painter.setPen(entry.color);
    painter.setFont(IconFont::font(static_cast<int>(std::lround(size))));
    painter.drawText(area, Qt::AlignCenter, IconFont::glyph(entry.iconName));
    painter.restore();
}

}  // namespace quillet
