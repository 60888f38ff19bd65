/*
 * Shows one figure as an icon, a label and a value on a tinted, bordered box. The full texts are
 * kept apart from what the labels display, because the labels hold a version cut to the width at
 * hand. Both a resize and setFigure go through elide, which cuts again from the full text. The
 * colour feeds the icon, the value and the painted box alike.
 */
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/figure_label.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kKpiLabelLight = QColor::fromRgba(0xFF5A7C79);
const QColor kKpiLabelDark = QColor::fromRgba(0xFFA0A0A0);

// The colour is a tint of the labels, not a style sheet: a change of tone
// then costs no polish (see TintedTextLabel).
const QString kTransparentLabel = QStringLiteral("background: transparent;");

}  // namespace

DesktopKpiTile::DesktopKpiTile(const QString& label, const QString& value, const QString& iconName, QColor colour, QWidget* parent)
    : QWidget(parent), _labelText(label), _valueText(value), _iconName(iconName), _colour(colour) {
    setObjectName(QStringLiteral("stats_kpi_tile"));
    // The theme is read here once for the label's colour, and setFigure leaves that colour alone.
    const bool dark = AppColors::of(parent ? parent : this).isDark;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    _icon = new TintedTextLabel(IconFont::glyph(iconName), this);
    _icon->setFont(IconFont::font(20));
    _icon->setStyleSheet(kTransparentLabel);
    _icon->setTint(colour);
    row->addWidget(_icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _label = plainLabel(label, QStringLiteral("stats_kpi_label"), this, 11, QFont::Medium);
    _label->setWordWrap(false);
    // The ignored width policy keeps the text's length from setting a minimum width for the tile.
    // The layout can then squeeze the label, and elide cuts the text to what is left.
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColour(dark ? kKpiLabelDark : kKpiLabelLight)));
    column->addWidget(_label);
    // A new figure of the same form keeps the value's measured height.
    _value = new FigureLabel(value, this);
    dressPlainLabel(*_value, QStringLiteral("stats_kpi_value"), 16, QFont::Bold);
    _value->setWordWrap(false);
    _value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _value->setStyleSheet(kTransparentLabel);
    _value->setTint(colour);
    column->addWidget(_value);
    row->addLayout(column, 1);
}

// Compares with the stored full texts, not with the labels, whose text may be cut and would then
// differ each time.
void DesktopKpiTile::setFigure(const QString& label, const QString& value, const QString& iconName, QColor colour) {
    if (iconName != _iconName) {
        _iconName = iconName;
        _icon->setText(IconFont::glyph(iconName));
    }
    if (colour != _colour) {
        _colour = colour;
        _icon->setTint(colour);
        _value->setTint(colour);
        // The labels repaint through their tint, but the box is painted from _colour and needs its
        // own request.
        update();
    }
    // Each text cut again only when it changed: a save changes the value alone.
    if (label != _labelText) {
        _labelText = label;
        elide(_label, _labelText);
    }
    if (value != _valueText) {
        _valueText = value;
        elide(_value, _valueText);
    }
}

// Cutting from the full texts lets a tile that grows wider get back the letters it had lost.
void DesktopKpiTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

void DesktopKpiTile::elide() {
    elide(_label, _labelText);
    elide(_value, _valueText);
}

// A label without width yet gets the full text, to be cut at a later resize. The tooltip carries
// the full text when something was cut and is cleared otherwise.
void DesktopKpiTile::elide(QLabel* label, const QString& text) {
    // One line, cut with an ellipsis when the tile is too narrow.
    const int room = label->width();
    label->setText(room > 0 ? label->fontMetrics().elidedText(text, Qt::ElideRight, room) : text);
    label->setToolTip(label->text() == text ? QString() : text);
}

void DesktopKpiTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of a one-pixel line on pixel centres, so the border is
    // not smeared over two pixels.
    BoxDecoration{row_painting::withAlpha(_colour, 0.06), 12, row_painting::withAlpha(_colour, 0.15), 1}.paint(
        painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace quillet
