/*
 * Draws a rounded panel with a header row of icon and title above one replaceable content widget,
 * plus an optional widget at the header's right end. Both slots are swapped alike: the outgoing
 * widget leaves its layout, is hidden and queued for deletion, then the new one is reparented and
 * added. Passing null empties a slot. The title's colour is chosen in the constructor, while
 * background and border are looked up at each paint.
 */
#include "features/stats/presentation/widgets/desktop_stats_card.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kStatsCardBorderLight = QColor::fromRgba(0xFFF1F5F9);
const QColor kStatsCardBorderDark = QColor::fromRgba(0xFF334155);
const QColor kStatsCardTitleLight = QColor::fromRgba(0xFF111817);
const QColor kStatsCardIcon = QColor::fromRgba(0xFF00B4B4);

}  // namespace

DesktopStatsCard::DesktopStatsCard(const QString& title, const QString& iconName, QWidget* parent) : QWidget(parent) {
    const bool dark = AppColors::of(parent ? parent : this).isDark;
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(20, 20, 20, 20);
    _layout->setSpacing(16);
    _header = new QHBoxLayout;
    _header->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(iconName), this);
    icon->setFont(IconFont::font(18));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(kStatsCardIcon)));
    _header->addWidget(icon);
    _title = plainLabel(title, QStringLiteral("stats_card_title"), this, 15, QFont::DemiBold);
    _title->setWordWrap(false);
    _title->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(cssColour(dark ? QColor(Qt::white) : kStatsCardTitleLight)));
    _header->addWidget(_title);
    // The stretch takes the spare width, so whatever setTrailing() appends after it lands at the
    // right edge.
    _header->addStretch(1);
    _layout->addLayout(_header);
}

void DesktopStatsCard::setContent(QWidget* content) {
    // Out of sight at once: the old content is only deleted on a later turn.
    if (_content) {
        _layout->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    _content = content;
    if (_content) {
        _content->setParent(this);
        _layout->addWidget(_content);
        // Shown at once rather than on the layout's next turn: meanwhile the
        // card would shrink to its header and move everything below it.
        const bool explicitlyHidden = _content->testAttribute(Qt::WA_WState_ExplicitShowHide) && _content->isHidden();
        // A fresh widget counts as hidden too, so isHidden() alone would not tell it from one that
        // was hidden on purpose; the latter stays hidden. While the card itself is not visible,
        // the content waits to appear with it.
        if (isVisible() && !explicitlyHidden) _content->show();
    }
}

void DesktopStatsCard::setTrailing(QWidget* trailing) {
    if (_trailing) {
        _header->removeWidget(_trailing);
        _trailing->hide();
        _trailing->deleteLater();
    }
    _trailing = trailing;
    if (_trailing) {
        _trailing->setParent(this);
        _header->addWidget(_trailing);
    }
}

void DesktopStatsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const QColor border = row_painting::withAlpha(colours.isDark ? kStatsCardBorderDark : kStatsCardBorderLight, 0.5);
    // The half-pixel inset runs the outline through pixel centres and keeps it inside the widget:
    // a card 100 wide is outlined from 0.5 to 99.5.
    BoxDecoration{colours.surface, 12, border, 1}.paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace quillet
