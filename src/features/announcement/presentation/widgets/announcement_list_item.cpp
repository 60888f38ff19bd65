/*
 * Draws one post as a row whose height follows from its width, because a narrower row can break
 * the summary into more lines. textArea() fixes the text column, summaryLines() breaks the summary
 * in it, and both heightForWidth() and paintEvent() use that result, so the measured and the
 * painted lines agree. A resize applies the new height to the row itself. The paint code adds up
 * the same line heights as heightForWidth(), in the same order.
 */
#include "features/announcement/presentation/widgets/announcement_list_item.h"

#include "features/announcement/presentation/widgets/announcement_style.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/new_badge_dot.h"
#include "widgets/row_painting.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace quillet {

namespace {

constexpr int kRowPadding = 14;
constexpr int kTileGap = 14;
constexpr int kChevronWidth = 24;
constexpr int kKindLineHeight = 16;
constexpr int kTitleLineHeight = 22;
constexpr int kSummaryLineHeight = 18;
constexpr int kSummaryPixelSize = 13;

}  // namespace

AnnouncementListItem::AnnouncementListItem(AppContentPost post, int position, bool isNew, QWidget* parent)
    : QAbstractButton(parent), _post(std::move(post)), _position(position) {
    setObjectName(QStringLiteral("announcementListItem"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(_post.title);
    if (isNew) {
        _dot = new NewBadgeDot(this);
        // The dot sticks out of the tile's upper right corner by 3 pixels: its right edge is at 14
        // + 44 + 3 = 61 where the tile ends at 58, and its top is at 11 where the tile starts at
        // 14.
        _dot->move(kRowPadding + kTileSide - NewBadgeDot::kDiameter + 3, kRowPadding - 3);
    }
}

// isHidden() reports an explicit hide, unlike isVisible(), so the dot also counts in a row that is
// not on the screen yet.
bool AnnouncementListItem::showsNewDot() const { return _dot && !_dot->isHidden(); }

QRect AnnouncementListItem::textArea(int width) const {
    const int left = kRowPadding + kTileSide + kTileGap;
    // Only the left, top and width are meaningful; the height is 0 because the callers stack their
    // own lines. A row 360 wide has its text at 72 with 360 - 72 - 24 - 14 = 250 pixels. The floor
    // of 1 keeps the line width positive in a very narrow row.
    return QRect(left, kRowPadding, std::max(1, width - left - kChevronWidth - kRowPadding), 0);
}

QStringList AnnouncementListItem::summaryLines(int width) const {
    if (!_post.summary) return {};
    // Newlines become spaces, so that the width alone decides where a line ends.
    const QString text = QString(*_post.summary).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont font = row_painting::pixelFont(kSummaryPixelSize);
    const int lineWidth = textArea(width).width();
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength() is read, since it determines how much text
        // the line takes.
        line.setLineWidth(lineWidth);
        if (lines.size() == 1) {
            // The last line shown takes the rest of the text, cut to fit.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, lineWidth);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize AnnouncementListItem::sizeHint() const { return {360, heightForWidth(360)}; }

int AnnouncementListItem::heightForWidth(int width) const {
    // The text is 38 pixels without a summary, so the tile's 44 decide and the row is 72 high. One
    // summary line makes 56 and a row of 84, two lines make 74 and a row of 102.
    const int text = kKindLineHeight + kTitleLineHeight + int(summaryLines(width).size()) * kSummaryLineHeight;
    return kRowPadding * 2 + std::max(kTileSide, text);
}

void AnnouncementListItem::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // setFixedHeight() can cause another resize. The height depends on the width alone, so the
    // next pass finds the wanted value already set and stops.
    if (minimumHeight() != wanted) setFixedHeight(wanted);
}

void AnnouncementListItem::keyPressEvent(QKeyEvent* event) {
    // Enter opens the row as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AnnouncementListItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const AnnouncementStyle style = announcementStyleOf(this, _post.kind);

    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, isDown() ? colours.surfaceMuted : colours.surface);
    painter.setPen(QPen(hasFocus() ? AppColors::primary : colours.border, 1));
    painter.drawPath(card);

    // With its one pixel border the tile covers exactly 14 to 58: the path runs from 14.5 to 57.5
    // and the pen adds half a pixel on each side.
    const QRectF tile(kRowPadding + 0.5, kRowPadding + 0.5, kTileSide - 1, kTileSide - 1);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 12, 12);
    painter.fillPath(tilePath, style.background);
    painter.setPen(QPen(style.border, 1));
    painter.drawPath(tilePath);
    painter.setFont(IconFont::font(22));
    painter.setPen(style.foreground);
    painter.drawText(tile, Qt::AlignCenter, IconFont::glyph(style.icon));

    QRect area = textArea(width());
    int y = area.top();
    painter.setFont(row_painting::pixelFont(12, QFont::Bold));
    painter.setPen(style.foreground);
    row_painting::drawElided(painter, QRect(area.left(), y, area.width(), kKindLineHeight), announcementKindLabel(_post.kind));
    y += kKindLineHeight;
    painter.setFont(row_painting::pixelFont(15, QFont::DemiBold));
    painter.setPen(colours.textPrimary);
    row_painting::drawElided(painter, QRect(area.left(), y, area.width(), kTitleLineHeight), _post.title);
    y += kTitleLineHeight;
    painter.setFont(row_painting::pixelFont(kSummaryPixelSize));
    painter.setPen(colours.textSecondary);
    // Broken again at the current width rather than kept from the last measurement, so a repaint
    // after a resize cannot show old lines.
    for (const QString& line : summaryLines(width())) {
        painter.drawText(QRect(area.left(), y, area.width(), kSummaryLineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += kSummaryLineHeight;
    }

    painter.setFont(IconFont::font(22));
    painter.setPen(colours.textHint);
    painter.drawText(QRect(width() - kRowPadding - kChevronWidth, 0, kChevronWidth, height()), Qt::AlignCenter,
                     IconFont::glyph(QStringLiteral("chevron_right")));
}

}  // namespace quillet
