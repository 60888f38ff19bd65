/*
 * Draws the spending trend as columns of bars with rounded corners. The constructor works out
 * everything that does not depend on the widget's size: bar heights, labels, amount texts and
 * whether the chart is dense. Painting then only spreads the columns over the current width and
 * reads those values, so neither the figures nor the formatter are needed after construction.
 */
#include "features/ai_report/presentation/widgets/ai_report_trend_bars.h"

#include "core/currency/currency_formatter.h"
#include "theme/app_colors.h"

#include <QPainter>

namespace quillet {

namespace {

constexpr int kTrendValueRow = 16;  // the amounts above the bars
// The room below the baseline for the labels, which is taken off the widget's height before the
// bars are placed.
constexpr int kTrendLabelRowRoomy = 20;
constexpr int kTrendLabelRowDense = 16;

}  // namespace

AiReportTrendBars::AiReportTrendBars(const AiReportCardFigures& figures, const CurrencyFormatter& formatter,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ai_report_trend_bars"));
    const AppColors& colours = AppColors::of(parent);
    // The colours are copied once, so a widget that already exists keeps them when the theme
    // changes.
    _fill = AppColors::primary;
    _outline = AppColors::primary;
    _text = colours.textSecondary;
    const int count = int(figures.trend.size());
    _dense = aiReportTrendIsDense(count);
    // Both periods share one scale: with 300 now and 500 before, the largest is 500 and both
    // heights are measured against it. Separate scales would make the pair impossible to compare.
    qint64 largest = 0;
    for (const AiReportCardFigures::TrendBucket& bucket : figures.trend)
        largest = std::max({largest, bucket.amount, bucket.previousAmount.value_or(0)});
    const AppLanguage language = currentLanguage();
    for (int i = 0; i < count; ++i) {
        const AiReportCardFigures::TrendBucket& bucket = figures.trend[i];
        Column column;
        column.label = aiReportTrendLabelShown(i, count) ? aiReportTrendLabel(figures, i, language) : QString();
        column.amount = bucket.amount;
        column.previousAmount = bucket.previousAmount;
        column.height = aiReportTrendBarHeight(bucket.amount, largest);
        // Stays unset without a previous amount; sizing and painting take that as the sign for a
        // single bar.
        if (bucket.previousAmount) column.previousHeight = aiReportTrendBarHeight(*bucket.previousAmount, largest);
        _columns.append(column);
        // A dense chart still gets an empty text per column, which keeps this list in step with
        // the columns.
        _amountTexts.append(_dense ? QString() : formatter.formatNumber(bucket.amount));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Skipped labels are included as empty strings, so an index here matches the column's.
QStringList AiReportTrendBars::drawnLabels() const {
    QStringList labels;
    for (const Column& column : _columns) labels.append(column.label);
    return labels;
}

QSize AiReportTrendBars::sizeHint() const {
    const int gap = _dense ? 4 : 10;
    int width = 0;
    // A pair takes 2 * 12 + 2 = 26. Three roomy pairs need 3 * (26 + 10) = 108, which the minimum
    // below raises to 120.
    for (const Column& column : _columns) width += (column.previousHeight ? 2 * kBarWidth + 2 : kBarWidth) + gap;
    return {std::max(width, 120), _dense ? 96 : 116};
}

void AiReportTrendBars::paintEvent(QPaintEvent*) {
    if (_columns.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int labelRow = _dense ? kTrendLabelRowDense : kTrendLabelRowRoomy;
    const double baseline = height() - labelRow;
    const double slot = double(width()) / _columns.size();
    QFont amountFont = font();
    amountFont.setPixelSize(10);
    QFont labelFont = font();
    labelFont.setPixelSize(_dense ? 10 : 11);
    for (int i = 0; i < _columns.size(); ++i) {
        const Column& column = _columns[i];
        // With a width of 360 and six columns a slot is 60 wide. The first centre is at 30, and a
        // pair of 26 starts at 17.
        const double centre = slot * i + slot / 2;
        const double pairWidth = column.previousHeight ? 2 * kBarWidth + 2 : kBarWidth;
        const double left = centre - pairWidth / 2;
        const QRectF bar(left, baseline - column.height, kBarWidth, column.height);
        // Set anew for each column, because the column before left the text pen in place and the
        // bar would get an outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(bar, 3, 3);
        if (column.previousHeight) {
            // The half pixel on each side makes room for the pen, which is drawn centred on the
            // edge: the outline then fills the same 12 pixels as a filled bar.
            const QRectF previous(left + kBarWidth + 2 + 0.5, baseline - *column.previousHeight + 0.5, kBarWidth - 1,
                                  *column.previousHeight - 1);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(_outline, 1));
            painter.drawRoundedRect(previous, 3, 3);
        }
        // Needed before any text, as the pen is still either none or the outline's.
        painter.setPen(_text);
        if (!_dense) {
            painter.setFont(amountFont);
            // The amount stands above the taller bar of the pair, so it does not run into the
            // previous one.
            const double top = baseline - std::max(column.height, column.previousHeight.value_or(0)) - kTrendValueRow;
            painter.drawText(QRectF(slot * i, top, slot, kTrendValueRow), Qt::AlignHCenter | Qt::AlignBottom,
                             _amountTexts[i]);
        }
        if (!column.label.isEmpty()) {
            painter.setFont(labelFont);
            // A skipped neighbour leaves its room to a label.
            const double room = aiReportTrendLabelShown(1, int(_columns.size())) ? slot : slot * 2;
            painter.drawText(QRectF(centre - room / 2, baseline + 2, room, labelRow - 2), Qt::AlignHCenter | Qt::AlignTop,
                             column.label);
        }
    }
}

}  // namespace quillet
