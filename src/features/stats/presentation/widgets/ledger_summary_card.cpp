/*
 * Turns a period's income and expense totals into amount rows and metric tiles, lays them out for
 * a width and paints them as a card with two links. Data goes one way: setProps has
 * ledgerSummaryFigures make the display strings, and layoutLedgerSummaryCard turns those into
 * rectangles, fonts and scales. The layout is recomputed on demand and not stored, so painting,
 * mouse hits and keyboard focus work from the same geometry. The focus index points into the list
 * that targets builds and means nothing apart from that list's current order.
 */
#include "features/stats/presentation/widgets/ledger_summary_card.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/row_painting.h"
#include "widgets/tinted_stat_tile.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// The card's text styles, in pixels at a text scale of 1.
constexpr int kSummaryTitleLargePx = 22;
constexpr int kSummaryTitleMediumPx = 16;
constexpr int kSummaryTitleSmallPx = 14;
constexpr int kSummaryBodyPx = 14;
constexpr int kSummaryLabelSmallPx = 11;
constexpr int kSummaryLabelMediumPx = 12;
constexpr double kSummaryRowGap = 10;
constexpr double kSummaryLabelGap = 12;
constexpr double kSummaryChevronSlot = 18;
constexpr double kSummaryDividerHeight = 24;
constexpr double kSummaryTileGap = 10;

// QFont takes only whole pixel sizes and rejects zero, hence the rounding and the floor of 1.
QFont summaryFont(const QWidget* context, double pixelSize, QFont::Weight weight) {
    QFont font = context ? context->font() : QFont();
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

// Pixel fonts round to whole pixels; a scaled size keeps its fraction.
QFont scaledSummaryFont(const QWidget* context, double pixelSize, QFont::Weight weight) {
    QFont font = context ? context->font() : QFont();
    // At 96 dots per inch one pixel is three quarters of a point, so 16 px at scale 0.8 becomes
    // 9.6 points. The floor keeps the size positive, which QFont requires.
    font.setPointSizeF(std::max(0.5, pixelSize * 0.75));
    font.setWeight(weight);
    return font;
}

double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

QString daysText(int days) {
    return QString::number(days) + tr3(QStringLiteral("일"), QStringLiteral("日間"), QStringLiteral(" days"));
}

}  // namespace

QString ledgerMetricColumnKey(int index) { return QStringLiteral("ledger-metric-") + QString::number(index); }

double ledgerFitScale(double available, double needed, double minimum) {
    if (needed <= 0 || available <= 0) return 1.0;
    // The 3% margin comes before the test for fitting: 100 available against 98 needed gives 0.99,
    // so a text that would just fit still shrinks. 100 against 400 gives 0.2425, which a minimum
    // of 0.4 lifts to 0.4, leaving the rest to the painter's ellipsis.
    const double ratio = available * 0.97 / needed;
    if (ratio >= 1) return 1.0;
    return std::clamp(ratio, minimum, 1.0);
}

LedgerSummaryFigures ledgerSummaryFigures(const LedgerSummaryCardProps& props, const CurrencyFormatter& formatter) {
    LedgerSummaryFigures figures;
    const PeriodLedgerSummary& summary = props.summary;
    figures.showIncome = props.hasAnyIncome || props.incomeMode || summary.incomeTotal > 0;
    // Guards the division below. With zero or negative days both averages stay empty, and neither
    // the average tile nor the period tile appears.
    if (props.periodDays >= 1) {
        const double shown = double(props.incomeMode ? summary.incomeTotal : summary.expenseTotal);
        const double other = double(props.incomeMode ? summary.expenseTotal : summary.incomeTotal);
        // Income mode swaps the two totals. 1000 over 3 days gives 333, and 5 over 2 days gives 3,
        // since 2.5 rounds away from zero. The other average is not displayed but still goes to
        // the layout to be measured.
        figures.shownAverage = roundHalfAwayFromZero(shown / props.periodDays);
        figures.otherAverage = roundHalfAwayFromZero(other / props.periodDays);
        figures.metrics.append(
            {props.incomeMode ? tr3(QStringLiteral("일평균 수입"), QStringLiteral("1日平均収入"), QStringLiteral("Avg income"))
                              : tr3(QStringLiteral("일평균 지출"), QStringLiteral("1日平均支出"), QStringLiteral("Avg expense")),
             formatter.format(*figures.shownAverage)});
        figures.metrics.append({tr3(QStringLiteral("기간"), QStringLiteral("期間"), QStringLiteral("Period")), daysText(props.periodDays)});
    }
    if (summary.noSpendDays > 0) {
        figures.metrics.append({tr3(QStringLiteral("무지출 일수"), QStringLiteral("無支出日数"), QStringLiteral("No-spend")),
                                QString::number(summary.noSpendDays) + tr3(QStringLiteral("일"), QStringLiteral("日"), QStringLiteral("d"))});
    }
    if (figures.showIncome) {
        figures.rows.append({LedgerAmountRowKind::income, false, AppColors::success,
                             tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")),
                             QStringLiteral("+") + formatter.format(summary.incomeTotal)});
    }
    figures.rows.append({LedgerAmountRowKind::expense, false, std::nullopt,
                         tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")),
                         (figures.showIncome ? QStringLiteral("-") : QString()) + formatter.format(summary.expenseTotal)});
    if (figures.showIncome) {
        const qint64 net = summary.incomeTotal - summary.expenseTotal;
        // The amount is formatted without its sign and the sign put in front, so 1000 in and 1500
        // out reads as a minus followed by the formatted 500. A net of zero counts as positive:
        // plus sign, success colour.
        figures.rows.append({LedgerAmountRowKind::net, true, net < 0 ? AppColors::danger : AppColors::success,
                             tr3(QStringLiteral("차액"), QStringLiteral("差額"), QStringLiteral("Net")),
                             net < 0 ? QStringLiteral("-") + formatter.format(-net) : QStringLiteral("+") + formatter.format(net)});
    }
    return figures;
}

// Works from top to bottom with y as the running edge: rows, tiles, footer, then the box around
// them. Text is measured in the context's font, so pass the widget that will paint; a null context
// means the application's default font.
LedgerSummaryCardLayout layoutLedgerSummaryCard(const LedgerSummaryFigures& figures, double width, const QWidget* context) {
    LedgerSummaryCardLayout layout;
    // Each side loses 16 px of margin outside the box and 20 px of padding inside it. A width of
    // 480 leaves a 448 px box and W = 408, with the content starting at x = 36. Both widths stop
    // at zero in a narrow widget.
    const double boxWidth = std::max(0.0, width - 32);
    const double W = std::max(0.0, boxWidth - 40);
    const double left = 16 + 20;
    double y = 20;

    // Amount block.
    layout.labelFont = summaryFont(context, kSummaryBodyPx, QFont::Normal);
    layout.netLabelFont = summaryFont(context, kSummaryBodyPx, QFont::DemiBold);
    const int valuePx = figures.showIncome ? kSummaryTitleMediumPx : kSummaryTitleLargePx;
    layout.valueBasePx = valuePx;
    const QFont measuredValue = summaryFont(context, valuePx, QFont::Bold);
    // Labels are measured in the heavier weight of the net label, so that one column width serves
    // the normal-weight labels too.
    const QFont measuredLabel = summaryFont(context, kSummaryBodyPx, QFont::DemiBold);
    double L = 0;
    double V = 0;
    for (const LedgerAmountRow& row : figures.rows) {
        L = std::max(L, textWidth(measuredLabel, row.label));
        V = std::max(V, textWidth(measuredValue, row.value));
    }
    L = std::ceil(L);
    const bool chevrons = !figures.rows.isEmpty();
    // The widest amount sets one scale for the whole column, so the amounts keep a common size.
    // With W = 408 and L = 40 the room is 408 - 40 - 12 - 18 = 338, and a 400 px amount gives 338
    // * 0.97 / 400, about 0.82.
    layout.valueScale = ledgerFitScale(W - L - kSummaryLabelGap - (chevrons ? kSummaryChevronSlot : 0), V, 0.4);
    layout.valueFont = scaledSummaryFont(context, valuePx * layout.valueScale, QFont::Bold);
    const double rowHeight = std::max(lineHeight(layout.netLabelFont), lineHeight(layout.valueFont));
    for (int i = 0; i < figures.rows.size(); ++i) {
        const LedgerAmountRow& row = figures.rows.at(i);
        // The net row replaces the usual 10 px gap with a 24 px one and has the divider line in
        // its middle.
        if (row.kind == LedgerAmountRowKind::net) {
            layout.dividerY = y + kSummaryDividerHeight / 2;
            y += kSummaryDividerHeight;
        } else if (i > 0) {
            y += kSummaryRowGap;
        }
        LedgerSummaryCardLayout::Row placed{row, QRectF(left, y, W, rowHeight), QRectF(left, y, L, rowHeight), {}, {}};
        const double valueRight = left + W - (chevrons ? kSummaryChevronSlot : 0);
        const double valueLeft = left + L + kSummaryLabelGap;
        placed.value = QRectF(valueLeft, y, std::max(0.0, valueRight - valueLeft), rowHeight);
        if (chevrons) placed.chevron = QRectF(valueRight, y, kSummaryChevronSlot, rowHeight);
        layout.rows.append(placed);
        y += rowHeight;
    }

    // Metric grid.
    const int n = int(figures.metrics.size());
    if (n > 0) {
        y += 14;
        const QFont measuredTile = summaryFont(context, kSummaryTitleSmallPx, QFont::DemiBold);
        double M = 0;
        for (const LedgerMetric& metric : figures.metrics) M = std::max(M, textWidth(measuredTile, metric.value));
        if (figures.otherAverage) {
            M = std::max(M, textWidth(measuredTile, QString::number(*figures.otherAverage)));
        }
        int columns = n;
        // First tries the metrics in a single row, each text 12 px narrower than its tile. For W =
        // 400 and three tiles that leaves 380 / 3 - 12, about 114.7; a 150 px value then gives
        // 0.74, below 0.8, so the grid falls back to two columns, where 390 / 2 - 12 = 183 needs
        // no shrinking.
        double scale = ledgerFitScale((W - (columns - 1) * kSummaryTileGap) / columns - 12, M, 0.5);
        if (n > 2 && scale < 0.8) {
            columns = 2;
            scale = ledgerFitScale((W - kSummaryTileGap) / 2 - 12, M, 0.5);
        }
        layout.columns = columns;
        layout.tileScale = scale;
        layout.tileLabelFont = scaledSummaryFont(context, kSummaryLabelSmallPx * scale, QFont::Normal);
        layout.tileValueFont = scaledSummaryFont(context, kSummaryTitleSmallPx * scale, QFont::DemiBold);
        const double tileWidth = (W - (columns - 1) * kSummaryTileGap) / columns;
        for (int start = 0; start < n; start += columns) {
            const int inRow = std::min(columns, n - start);
            double rowHeightTiles = 0;
            QList<LedgerSummaryCardLayout::Tile> rowTiles;
            for (int k = 0; k < inRow; ++k) {
                const int index = start + k;
                // A tile alone in its row takes the full width, as the third one does in a
                // two-column grid.
                const double w = inRow == 1 ? W : tileWidth;
                const double x = left + k * (tileWidth + kSummaryTileGap);
                // Wraps the label in a rectangle of practically unlimited height to learn how tall
                // it really gets. The result is then capped at two lines, and paintEvent shortens
                // a label that needs more.
                const QRectF labelBounds = QFontMetricsF(layout.tileLabelFont)
                                               .boundingRect(QRectF(0, 0, std::max(1.0, w - 12), 1e6),
                                                             Qt::AlignHCenter | Qt::TextWordWrap, figures.metrics.at(index).label);
                const double labelHeight = std::min(labelBounds.height(), 2 * lineHeight(layout.tileLabelFont));
                const double h = 8 + labelHeight + 3 + lineHeight(layout.tileValueFont) + 8;
                rowHeightTiles = std::max(rowHeightTiles, h);
                LedgerSummaryCardLayout::Tile tile{ledgerMetricColumnKey(index), figures.metrics.at(index), QRectF(x, y, w, h),
                                                  QRectF(x + 6, y + 8, w - 12, labelHeight), {}};
                tile.value = QRectF(x + 6, y + 8 + labelHeight + 3, w - 12, lineHeight(layout.tileValueFont));
                rowTiles.append(tile);
            }
            // Evens out the row: tiles grow to the tallest, and half of the growth moves the label
            // and value down to keep them centred. A 40 px tile beside a 53 px one grows by 13 and
            // shifts its text by 6.5.
            for (LedgerSummaryCardLayout::Tile& tile : rowTiles) {
                const double extra = rowHeightTiles - tile.area.height();
                tile.area.setHeight(rowHeightTiles);
                tile.label.translate(0, extra / 2);
                tile.value.translate(0, extra / 2);
                layout.tiles.append(tile);
            }
            y += rowHeightTiles;
            if (start + columns < n) y += kSummaryTileGap;
        }
    }

    // Footer links, each scaled down to its half.
    layout.footerFont = summaryFont(context, kSummaryLabelMediumPx, QFont::Medium);
    const double half = W / 2;
    const double shareNeeded = 13 + 4 + textWidth(layout.footerFont, tr3(QStringLiteral("공유"), QStringLiteral("共有"), QStringLiteral("Share")));
    const double reportNeeded =
        textWidth(layout.footerFont, tr3(QStringLiteral("예산 리포트"), QStringLiteral("予算レポート"), QStringLiteral("Budget Report"))) + 16;
    // Both links take the smaller of the two scales so that their text matches. If a half is 60
    // wide, share needs 50 and the report 80, both are drawn at 0.75.
    layout.footerScale = std::min(shareNeeded > half ? half / shareNeeded : 1.0, reportNeeded > half ? half / reportNeeded : 1.0);
    y += 14;
    const double footerHeight = std::max(16.0, lineHeight(layout.footerFont)) * layout.footerScale;
    // The links also cover the 14 px gap above their text, which makes them easier to hit.
    // paintEvent takes the same 14 px off again, so the two places must change together.
    layout.shareLink = QRectF(left, y - 14, half, footerHeight + 14);
    layout.budgetLink = QRectF(left + half, y - 14, half, footerHeight + 14);
    y += footerHeight + 20;
    layout.box = QRectF(16, 0, boxWidth, y);
    layout.height = y;
    return layout;
}

LedgerSummaryCard::LedgerSummaryCard(std::shared_ptr<const CurrencyFormatter> formatter, LedgerSummaryCardProps props, QWidget* parent)
    : QWidget(parent), _formatter(std::move(formatter)) {
    setObjectName(QStringLiteral("ledger_summary_card"));
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not follow a plain hover.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setProps(std::move(props));
}

// Labels and amounts become strings here, so a change of language shows in the rows and tiles only
// after another call. The geometry must be announced as well, because the number of rows and tiles
// changes the height. The formatter is dereferenced and must not be null.
void LedgerSummaryCard::setProps(LedgerSummaryCardProps props) {
    _props = std::move(props);
    _figures = ledgerSummaryFigures(_props, *_formatter);
    updateGeometry();
    update();
}

LedgerSummaryCardLayout LedgerSummaryCard::currentLayout() const { return layoutLedgerSummaryCard(_figures, width(), this); }

int LedgerSummaryCard::heightForWidth(int width) const {
    return int(std::ceil(layoutLedgerSummaryCard(_figures, width, this).height));
}

QSize LedgerSummaryCard::sizeHint() const { return {480, heightForWidth(480)}; }
QSize LedgerSummaryCard::minimumSizeHint() const { return {120, heightForWidth(std::max(120, width()))}; }

// An entry stays in the list even when its callback is empty, so callers test it before calling.
// With three rows, share is index 3 and the report 4; with a lone expense row they are 1 and 2.
// Callbacks are copied, so one that calls setProps does not destroy itself while it runs.
QList<std::pair<QRectF, std::function<void()>>> LedgerSummaryCard::targets(const LedgerSummaryCardLayout& layout) const {
    QList<std::pair<QRectF, std::function<void()>>> all;
    for (const LedgerSummaryCardLayout::Row& row : layout.rows) {
        switch (row.row.kind) {
            case LedgerAmountRowKind::income: all.append({row.area, _props.onIncomeTap}); break;
            case LedgerAmountRowKind::expense: all.append({row.area, _props.onExpenseTap}); break;
            case LedgerAmountRowKind::net: all.append({row.area, _props.onNetTap}); break;
        }
    }
    all.append({layout.shareLink, _props.onShareTap});
    all.append({layout.budgetLink, _props.onBudgetReportTap});
    return all;
}

void LedgerSummaryCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LedgerSummaryCardLayout layout = currentLayout();
    const AppColors& colours = AppColors::of(this);
    const SchemeColors& scheme = SchemeColors::of(this);
    QPainterPath box;
    box.addRoundedRect(layout.box, 16, 16);
    painter.fillPath(box, row_painting::withAlpha(scheme.surfaceContainerHighest, 0.5));

    const auto elided = [](const QFont& font, const QString& text, double w) {
        return QFontMetricsF(font).elidedText(text, Qt::ElideRight, w);
    };
    if (layout.dividerY) {
        painter.setPen(QPen(colours.divider, 1));
        painter.drawLine(QPointF(layout.box.left() + 20, *layout.dividerY), QPointF(layout.box.right() - 20, *layout.dividerY));
    }
    for (const LedgerSummaryCardLayout::Row& row : layout.rows) {
        const bool net = row.row.kind == LedgerAmountRowKind::net;
        painter.setFont(net ? layout.netLabelFont : layout.labelFont);
        painter.setPen(net ? colours.textPrimary : colours.labelMuted);
        painter.drawText(row.label, Qt::AlignLeft | Qt::AlignVCenter, elided(painter.font(), row.row.label, row.label.width()));
        painter.setFont(layout.valueFont);
        painter.setPen(row.row.color.value_or(colours.textPrimary));
        painter.drawText(row.value, Qt::AlignRight | Qt::AlignVCenter, elided(layout.valueFont, row.row.value, row.value.width()));
        if (!row.chevron.isEmpty()) {
            painter.setFont(IconFont::font(14));
            painter.setPen(colours.labelMuted);
            painter.drawText(row.chevron, Qt::AlignRight | Qt::AlignVCenter, IconFont::glyph(QStringLiteral("chevron_right")));
        }
    }
    for (const LedgerSummaryCardLayout::Tile& tile : layout.tiles) {
        tintedStatTileDecoration().paint(painter, tile.area);
        painter.setFont(layout.tileLabelFont);
        painter.setPen(colours.labelMuted);
        const QFontMetricsF labelMetrics(layout.tileLabelFont);
        QString label = tile.metric.label;
        // Measures again because the layout capped the height at two lines; the 0.5 absorbs
        // rounding. A longer label is cut to about two line widths, for example 194 px for a 100
        // px line and 6 px characters, which leaves some slack for uneven wrapping.
        if (labelMetrics.boundingRect(QRectF(0, 0, tile.label.width(), 1e6), Qt::TextWordWrap, label).height() > tile.label.height() + 0.5) {
            label = labelMetrics.elidedText(label, Qt::ElideRight, tile.label.width() * 2 - labelMetrics.averageCharWidth());
        }
        painter.drawText(tile.label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
        painter.setFont(layout.tileValueFont);
        painter.setPen(colours.textPrimary);
        painter.drawText(tile.value, Qt::AlignCenter, elided(layout.tileValueFont, tile.metric.value, tile.value.width()));
    }

    painter.save();
    const QRectF share = layout.shareLink.adjusted(0, 14, 0, 0);
    const QRectF report = layout.budgetLink.adjusted(0, 14, 0, 0);
    painter.setPen(colours.labelMuted);
    QFont footer = layout.footerFont;
    // Works on a copy, and reads the pixel size before the point size is set, because QFont
    // reports -1 for it afterwards.
    footer.setPointSizeF(footer.pixelSize() * 0.75 * layout.footerScale);
    const double iconSize = 13 * layout.footerScale;
    const QRectF icon(share.left(), share.center().y() - iconSize / 2, iconSize, iconSize);
    if (_props.isSharing) {
        painter.setPen(QPen(colours.labelMuted, 1.5));
        // Angles are in sixteenths of a degree and a negative span runs clockwise: three quarters
        // of a ring, from the top round to the left. The 1 px inset keeps the stroke inside the
        // icon's square.
        painter.drawArc(icon.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
        painter.setPen(colours.labelMuted);
    } else {
        painter.setFont(IconFont::font(std::max(1, int(std::lround(iconSize)))));
        painter.drawText(icon, Qt::AlignCenter, IconFont::glyph(QStringLiteral("share")));
    }
    painter.setFont(footer);
    painter.drawText(share.adjusted(iconSize + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     tr3(QStringLiteral("공유"), QStringLiteral("共有"), QStringLiteral("Share")));
    const double chevron = 16 * layout.footerScale;
    painter.drawText(report.adjusted(0, 0, -chevron, 0), Qt::AlignRight | Qt::AlignVCenter,
                     tr3(QStringLiteral("예산 리포트"), QStringLiteral("予算レポート"), QStringLiteral("Budget Report")));
    painter.setFont(IconFont::font(std::max(1, int(std::lround(chevron)))));
    painter.drawText(QRectF(report.right() - chevron, report.top(), chevron, report.height()), Qt::AlignCenter,
                     IconFont::glyph(QStringLiteral("chevron_right")));
    painter.restore();

    if (hasFocus() && _focused >= 0) {
        const auto all = targets(layout);
        // The index can outlast its list: when new props go from three rows to one, five targets
        // become three and an index of 4 lies past the end.
        if (_focused < all.size()) {
            painter.setPen(QPen(AppColors::primary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(all.at(_focused).first.adjusted(-4, -2, 4, 2), 6, 6);
        }
    }
}

void LedgerSummaryCard::mouseMoveEvent(QMouseEvent* event) {
    bool over = false;
    for (const auto& target : targets(currentLayout())) over = over || target.first.contains(event->position());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LedgerSummaryCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (const auto& target : targets(currentLayout())) {
        if (target.first.contains(event->position()) && target.second) {
            target.second();
            return;
        }
    }
}

// Qt calls this for Tab and Shift+Tab. While there is a neighbour the step stays inside the card;
// at either end the base class moves the focus on. With five targets, Tab on index 4 wants 5 and
// leaves.
bool LedgerSummaryCard::focusNextPrevChild(bool next) {
    const int count = int(targets(currentLayout()).size());
    const int wanted = _focused + (next ? 1 : -1);
    if (hasFocus() && wanted >= 0 && wanted < count) {
        _focused = wanted;
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void LedgerSummaryCard::focusInEvent(QFocusEvent* event) {
    // Coming in backwards starts at the last link, so Shift+Tab walks the targets in reverse;
    // other reasons start at the first.
    _focused = event->reason() == Qt::BacktabFocusReason ? int(targets(currentLayout()).size()) - 1 : 0;
    update();
    QWidget::focusInEvent(event);
}

void LedgerSummaryCard::focusOutEvent(QFocusEvent* event) {
    _focused = -1;
    update();
    QWidget::focusOutEvent(event);
}

void LedgerSummaryCard::keyPressEvent(QKeyEvent* event) {
    const auto all = targets(currentLayout());
    // The upper bound covers an index left over from a longer list. A target without a callback
    // still consumes the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _focused >= 0 &&
        _focused < all.size()) {
        if (all.at(_focused).second) all.at(_focused).second();
        return;
    }
    if (_focused < 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)) {
        _focused = 0;
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
