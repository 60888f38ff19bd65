/*
 * Paints a small budget card by hand: icon, title, state, usage bar and amounts. The usage rate
 * drives the state text, the colour and the bar's fill. totalArea ties painting to input: the
 * total is drawn in the rectangle that the cursor and the click test use, so the visible text and
 * its target agree. The size is fixed, and everything is placed from the edges with the same
 * padding.
 */
#include "features/dashboard/presentation/desktop/mini_budget_card.h"

#include "core/currency/currency_formatter.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillet {

namespace {

constexpr int kPadding = 14;
constexpr int kTile = 34;
constexpr int kBottomRowHeight = 18;

}  // namespace

MiniBudgetCard::MiniBudgetCard(MiniBudgetCardData data, std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent)
    : QWidget(parent), _data(std::move(data)), _formatter(std::move(formatter)) {
    setFixedSize(sizeHint());
    // A clickable card needs moves without a pressed button, so that the cursor can change on
    // hover.
    setMouseTracking(_data.clickable);
}

QColor MiniBudgetCard::stateColour(double usageRate) {
    // The finite test comes first because NaN fails every comparison and would fall through to the
    // normal colour. Otherwise 0.79 is primary, 0.8 amber and 1.0 danger.
    if (!std::isfinite(usageRate) || usageRate >= 1.0) return AppColors::danger;
    if (usageRate >= 0.8) return AppColors::amber;
    return AppColors::primary;
}

QString MiniBudgetCard::stateText(double usageRate) {
    if (!std::isfinite(usageRate))
        return tr3(QStringLiteral("예산 초과"), QStringLiteral("予算超過"), QStringLiteral("Over budget"));
    // Rounds to the nearest whole percent: 0.756 gives floor(75.6 + 0.5) = 76. A finite rate above
    // 1 is still written as a percentage, so 1.2 reads "120% used"; only a rate that is not finite
    // gets the "Over budget" text.
    const QString percent = QString::number(static_cast<qint64>(std::floor(usageRate * 100 + 0.5)));
    return tr3(QStringLiteral("%1% 사용"), QStringLiteral("%1%使用"), QStringLiteral("%1% used")).arg(percent);
}

QString MiniBudgetCard::totalText() const {
    return _data.signedTotal ? _formatter->formatSigned(_data.totalAmount) : _formatter->format(_data.totalAmount);
}

QRect MiniBudgetCard::totalArea() const {
    QFont font = this->font();
    font.setPixelSize(12);
    // The size of 12 has to match the font paintEvent uses for the total, or the text would not
    // fit its area. A clickable card adds 16 for the chevron: text 50 wide gives an area 66 wide.
    const int textWidth = QFontMetrics(font).horizontalAdvance(totalText()) + (_data.clickable ? 16 : 0);
    return {width() - kPadding - textWidth, height() - kPadding - kBottomRowHeight, textWidth, kBottomRowHeight};
}

void MiniBudgetCard::paintEvent(QPaintEvent*) {
    const AppColors& colours = AppColors::of(this);
    const QColor state = stateColour(_data.usageRate);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(colours.surfaceMuted);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Icon tile, title (up to two lines) and the period under it.
    const QRectF tile(kPadding, kPadding, kTile, kTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 9, 9);
    // An alpha of 26 out of 255 tints the tile with about a tenth of the primary colour.
    painter.fillPath(tilePath, QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 26));
    CategoryIcon::paintGlyph(painter, tile, _data.iconName, 18);

    QFont stateFont = font();
    stateFont.setPixelSize(12);
    stateFont.setWeight(QFont::DemiBold);
    const QString stateLabel = stateText(_data.usageRate);
    // The state label is measured before the title, because the title gets only the width it
    // leaves.
    const int stateWidth = QFontMetrics(stateFont).horizontalAdvance(stateLabel);
    painter.setFont(stateFont);
    painter.setPen(state);
    painter.drawText(QRect(width() - kPadding - stateWidth, kPadding, stateWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                     stateLabel);

    const int textLeft = kPadding + kTile + 8;
    // What remains between the icon tile and the state label, less a gap of 6.
    const int textWidth = width() - textLeft - kPadding - stateWidth - 6;
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(colours.textPrimary);
    const QFontMetrics titleMetrics(titleFont);
    const QRect titleBox(textLeft, kPadding, textWidth, titleMetrics.lineSpacing() * 2);
    // The measured height tells whether the title took one line or two, so the subtitle can follow
    // directly below it.
    const QRect titleUsed = painter.boundingRect(titleBox, Qt::TextWordWrap, _data.title);
    painter.drawText(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _data.title);
    if (_data.subtitle) {
        QFont subtitleFont = font();
        subtitleFont.setPixelSize(11);
        painter.setFont(subtitleFont);
        painter.setPen(colours.textSecondary);
        // A longer title can measure taller than its box, so the height is capped at two lines.
        // With a line spacing of 17, one line puts the subtitle at 14 + 17 + 2 = 33, and two or
        // more put it at 50.
        const int top = kPadding + std::min(titleUsed.height(), titleBox.height()) + 2;
        const QString elided = QFontMetrics(subtitleFont).elidedText(*_data.subtitle, Qt::ElideRight, textWidth);
        painter.drawText(QRect(textLeft, top, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, elided);
    }

    // The bar: full when the rate is not finite.
    const double filled = std::isfinite(_data.usageRate) ? std::clamp(_data.usageRate, 0.0, 1.0) : 1.0;
    // Starts 14 above the bottom row and is 6 high, which leaves 8 between the bar and the
    // amounts.
    const QRectF track(kPadding, height() - kPadding - kBottomRowHeight - 14, width() - 2 * kPadding, 6);
    QColor trackColour = state;
    trackColour.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, 3, 3);
    // A rate of zero or below is clamped to 0 and leaves only the pale track. At 0.25 a track 200
    // wide is filled for 50.
    if (filled > 0) {
        painter.setBrush(state);
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * filled, track.height())), 3, 3);
    }

    // Used at the left, the total (and its chevron) at the right.
    QFont amountFont = font();
    amountFont.setPixelSize(12);
    painter.setFont(amountFont);
    painter.setPen(colours.textSecondary);
    const QRect bottom(kPadding, height() - kPadding - kBottomRowHeight, width() - 2 * kPadding, kBottomRowHeight);
    painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, _formatter->format(_data.usedAmount));
    const QRect total = totalArea();
    painter.setPen(colours.textPrimary);
    // The text ends 16 short of the area's right edge on a clickable card, which leaves that strip
    // to the chevron.
    painter.drawText(total.adjusted(0, 0, _data.clickable ? -16 : 0, 0), Qt::AlignRight | Qt::AlignVCenter, totalText());
    if (_data.clickable) {
        painter.setPen(QPen(colours.textSecondary, 1.5));
        // Both strokes end at this point, 4 inside the right edge, and start 4 to its left, one
        // above and one below, which forms an arrow pointing right.
        const QPointF tip(total.right() - 4, total.center().y());
        painter.drawLine(tip + QPointF(-4, -4), tip);
        painter.drawLine(tip + QPointF(-4, 4), tip);
    }
}

void MiniBudgetCard::mouseMoveEvent(QMouseEvent* event) {
    // Tests the same area as the click, so the hand appears only where a click would act.
    setCursor(_data.clickable && totalArea().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MiniBudgetCard::mouseReleaseEvent(QMouseEvent* event) {
    // Only the total reacts, and only to the left button; a release elsewhere on the card emits
    // nothing.
    if (_data.clickable && event->button() == Qt::LeftButton && totalArea().contains(event->position().toPoint()))
        Q_EMIT totalClicked();
}

}  // namespace quillet
