/*
 * Paints spending by category as a rounded share bar with a table of rows below it.
 * setCategories() stores the list and its sum; shares(), segmentRows() and sizeHint() derive
 * everything else from these on demand, and paintEvent() combines them. Row index, share index and
 * colour position are the same number throughout, so the list's order decides which categories get
 * a row.
 */
#include "features/dashboard/presentation/desktop/category_share_chart.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {

constexpr int kBarHeight = 24;
constexpr int kBarGap = 16;
constexpr int kRowHeight = 30;
constexpr int kAmountWidth = 70;
constexpr int kShareWidth = 40;

}  // namespace

CategoryShareChart::CategoryShareChart(std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent)
    : QWidget(parent), _formatter(std::move(formatter)) {
    // The height is fixed to sizeHint(), which depends on the number of rows and not on the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CategoryShareChart::setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) {
    _formatter = std::move(formatter);
    update();
}

void CategoryShareChart::setCategories(QList<CategorySpending> categories) {
    _categories = std::move(categories);
    _total = 0;
    for (const CategorySpending& category : _categories) _total += category.amount;
    // The row count may have changed, so the parent layout has to ask for the height again;
    // update() alone would repaint at the old size.
    updateGeometry();
    update();
}

QColor CategoryShareChart::colourAt(int position) {
    // There are as many colours as kMaxRows, so no two rows share one. A position of 6 or more
    // starts over, and a negative one is not allowed.
    static const QRgb palette[] = {0xFF00B4B4, 0xFF22C55E, 0xFFF59E0B, 0xFFEF4444, 0xFF9C27B0, 0xFF607D8B};
    return QColor::fromRgba(palette[position % 6]);
}

QList<double> CategoryShareChart::shares() const {
    QList<double> shares;
    // Divided by the total of the whole list, so with more than six categories the shares of the
    // rows can add up to less than 1.
    for (int i = 0; i < std::min<int>(kMaxRows, _categories.size()); ++i)
        shares.append(_total < 1 ? 0.0 : double(_categories[i].amount) / double(_total));
    return shares;
}

QList<int> CategoryShareChart::segmentRows() const {
    QList<int> rows;
    const QList<double> all = shares();
    for (int i = 0; i < all.size(); ++i)
        if (all[i] >= kSegmentThreshold) rows.append(i);
    return rows;
}

QSize CategoryShareChart::sizeHint() const {
    const int rows = std::min<int>(kMaxRows, _categories.size());
    // Three rows, for example, need 24 + 16 + 3 × 30 = 130 pixels.
    return {300, kBarHeight + kBarGap + rows * kRowHeight};
}

void CategoryShareChart::paintEvent(QPaintEvent*) {
    const AppColors& colours = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<double> rowShares = shares();

    // The share bar: each segment's length follows round(share × 1000).
    const QRectF bar(0, 0, width(), kBarHeight);
    // The rounded clip is for the bar alone; restore() lifts it before the rows are painted.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
    painter.setClipPath(clip);
    painter.fillRect(bar, colours.surfaceMuted);
    qint64 weightSum = 0;
    const QList<int> segments = segmentRows();
    // Lengths are relative to the segments shown, so they fill the bar even when small shares are
    // left out. Shares of 0.5, 0.3, 0.19 and 0.01 give weights 500, 300 and 190, and the first
    // segment takes 500/990 of the width.
    for (int row : segments) weightSum += roundHalfAwayFromZero(rowShares[row] * 1000);
    qreal left = 0;
    for (int row : segments) {
        const qreal length = weightSum < 1 ? 0 : bar.width() * roundHalfAwayFromZero(rowShares[row] * 1000) / weightSum;
        painter.fillRect(QRectF(left, 0, length, kBarHeight), colourAt(row));
        left += length;
    }
    painter.restore();

    QFont text = font();
    text.setPixelSize(13);
    painter.setFont(text);
    const QFontMetrics metrics(text);
    for (int row = 0; row < rowShares.size(); ++row) {
        const int top = kBarHeight + kBarGap + row * kRowHeight;
        const int middle = top + kRowHeight / 2;
        const QColor colour = colourAt(row);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(0, middle - 5, 10, 10));

        const int nameLeft = 18;
        // At a width of 400 the name gets 100 pixels, the amount starts at 282 and the track runs
        // from 126 for 148 pixels. At 200 the columns leave no room, and the track's width is held
        // at 0.
        const int nameWidth = std::max(60, width() / 4);
        painter.setPen(colours.textPrimary);
        painter.drawText(QRect(nameLeft, top, nameWidth, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(_categories[row].categoryName, Qt::ElideRight, nameWidth));

        const int shareLeft = width() - kShareWidth;
        const int amountLeft = shareLeft - kAmountWidth - 8;
        const QRectF track(nameLeft + nameWidth + 8, middle - 3, std::max(0, amountLeft - 8 - (nameLeft + nameWidth + 8)), 6);
        QColor trackColour = colour;
        trackColour.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(trackColour);
        painter.drawRoundedRect(track, 3, 3);
        painter.setBrush(colour);
        // The filled part is the row's share of the track: 0.25 of 148 pixels is 37.
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * rowShares[row], track.height())), 3, 3);

        painter.setPen(colours.textPrimary);
        painter.drawText(QRect(amountLeft, top, kAmountWidth, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         _formatter->format(_categories[row].amount));
        painter.setPen(colours.textSecondary);
        painter.drawText(QRect(shareLeft, top, kShareWidth, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(rowShares[row] * 100, 'f', 1) + QLatin1Char('%'));
    }
}

}  // namespace quillet
