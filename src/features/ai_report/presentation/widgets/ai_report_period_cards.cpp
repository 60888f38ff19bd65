/*
 * Builds the cards that sum up a period as a whole, each from figures that were worked out
 * beforehand. A builder makes a framed card under the given parent, fills its column from top to
 * bottom and hands back the card. The builders share no state, only a few helpers for labels,
 * legend entries and rows. Amounts become text while a card is built, so changed figures need a
 * new card. Spending that rose is set in the danger colour and spending that fell in the success
 * colour, so the same direction looks alike from card to card.
 */
#include "features/ai_report/presentation/widgets/ai_report_period_cards.h"

#include "core/currency/currency_formatter.h"
#include "features/ai_report/presentation/widgets/ai_report_card_frame.h"
#include "features/ai_report/presentation/widgets/ai_report_legend_entry.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_table.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"
#include "features/ai_report/presentation/widgets/ai_report_trend_bars.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {

// tr3 takes its texts in the order Korean, Japanese, English. This label and the next are shared
// by the trend legend and the header of the category table, and the comparison card uses this one
// too, so a change of wording reaches them together.
QString periodThisLabel() { return tr3(QStringLiteral("이번 기간"), QStringLiteral("今回の期間"), QStringLiteral("This period")); }
QString periodPreviousLabel() { return tr3(QStringLiteral("직전"), QStringLiteral("直前"), QStringLiteral("Previous")); }

// "2.5x": one decimal, a trailing ".0" dropped.
QString periodTimesText(double times) {
    // Rounding comes first and the chop after it, so a value that only rounds to a whole number
    // loses its decimal too: 2.04 becomes "2.0" and reads "2x", while 2.46 reads "2.5x".
    QString text = QString::number(times, 'f', 1);
    if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
    return text + QLatin1Char('x');
}

// The legend entry: filled for this period, outlined for the previous one.
QWidget* periodLegendDot(bool filled, const QString& text, QWidget* parent) {
    // The marker has the primary colour in both forms, so filled against outlined is the only
    // thing that tells the two periods apart, as it is with the bars below the legend.
    auto* entry = new AiReportLegendEntry(filled, AppColors::primary, text, AppColors::of(parent).textSecondary, parent);
    entry->setFont(AiReportCardFrame::font(parent, 11, QFont::Normal));
    return entry;
}

// One line of the driver: label, the previous value, an arrow, the current one in bold.
QWidget* periodDriverRow(const QString& name, const QString& label, const QString& before, const QString& after,
                         QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    // The texts get their object names from the row's: with ai_report_driver_count the current
    // value is ai_report_driver_count_after, and the row itself keeps the plain name. The arrow is
    // a glyph of the icon font and has to be set in that font; a text font would not show it as an
    // arrow.
    auto* line = new AiReportPaintedRow(
        {{label, AiReportCardFrame::font(parent, 13, QFont::Normal), colours.textSecondary, name + QStringLiteral("_label")},
         {before, AiReportCardFrame::font(parent, 13, QFont::Normal), colours.textHint, name + QStringLiteral("_before")},
         {IconFont::glyph(QStringLiteral("arrow_forward")), IconFont::font(14), colours.textHint, name + QStringLiteral("_arrow")},
         {after, AiReportCardFrame::font(parent, 14, QFont::Bold), colours.textPrimary, name + QStringLiteral("_after")}},
        1, 6, parent);
    line->setObjectName(name);
    return line;
}

}  // namespace

// Puts the two totals one under the other and their difference below a divider. The result row
// starts out as the answer for equal totals and is changed only when the difference is not zero.
QWidget* AiReportPeriodCards::comparison(const AiReportCardFigures::Comparison& comparison,
                                         const CurrencyFormatter& formatter, QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_comparison_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    const AppColors& colours = AppColors::of(parent);
    column->addWidget(AiReportCardFrame::title(
        tr3(QStringLiteral("직전 기간 대비"), QStringLiteral("直前の期間と比べて"), QStringLiteral("vs previous period")), card));
    column->addWidget(AiReportCardFrame::row(
        {periodThisLabel(), formatter.format(comparison.spent), QStringLiteral("ai_report_comparison_this")}, card));
    // The previous period is named by its own label, put into the current language, and not by the
    // general "Previous" that the legend and the table use.
    const QString previousLabel = aiReportPreviousLabel(comparison.previousLabel, currentLanguage());
    column->addWidget(AiReportCardFrame::row(
        {previousLabel, formatter.format(comparison.previousSpent), QStringLiteral("ai_report_comparison_previous")}, card));
    column->addWidget(AiReportCardFrame::divider(card));
    // This period minus the previous one, so a positive number means that more was spent: 12000
    // against 10000 gives 2000, which reads as "more" with a plus sign in the danger colour.
    const qint64 difference = comparison.spent - comparison.previousSpent;
    // Equal spending reads as the "less" line with a bare 0 in the neutral colour.
    AiReportCardFrame::Row result{tr3(QStringLiteral("덜 썼어요"), QStringLiteral("少なく使いました"), QStringLiteral("less")),
                                  formatter.format(0), QStringLiteral("ai_report_comparison_result")};
    result.bold = true;
    result.valueColour = colours.textPrimary;
    if (difference > 0) {
        result.label = tr3(QStringLiteral("더 썼어요"), QStringLiteral("多く使いました"), QStringLiteral("more"));
        result.value = QLatin1Char('+') + formatter.format(difference);
        result.valueColour = AppColors::danger;
    } else if (difference < 0) {
        // The label stays as it was set above, because "less" already fits a negative difference;
        // only the value and its colour are replaced.
        result.value = QLatin1Char('-') + formatter.format(difference);
        result.valueColour = AppColors::success;
    }
    column->addWidget(AiReportCardFrame::row(result, card));
    return card;
}

// The first two rows depend on the data and are left out when their figure is absent; the daily
// average and the count of days without spending are shown in every case. A card without the first
// two rows is therefore a normal result.
QWidget* AiReportPeriodCards::highlights(const AiReportCardFigures::Highlights& highlights,
                                         const CurrencyFormatter& formatter, QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_highlights_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    column->addWidget(AiReportCardFrame::title(
        tr3(QStringLiteral("이번 기간 특징"), QStringLiteral("今回の期間の特徴"), QStringLiteral("This period at a glance")), card));
    column->addWidget(AiReportCardFrame::mutedLine(tr3(QStringLiteral("비교할 직전 기록이 없어 이번 기간만 봤어요"),
                                                       QStringLiteral("比較できる直前の記録がないため今回の期間のみです"),
                                                       QStringLiteral("No prior records to compare, so this is this period only")),
                                                   card));
    // Here the category's name goes into the value, in front of the amount, which leaves the note
    // free for the share.
    if (const auto& biggest = highlights.biggestCategory) {
        AiReportCardFrame::Row row{tr3(QStringLiteral("가장 많이 쓴 곳"), QStringLiteral("一番使ったところ"),
                                       QStringLiteral("Biggest category")),
                                   biggest->name + QLatin1Char(' ') + formatter.format(biggest->amount),
                                   QStringLiteral("ai_report_highlight_biggest")};
        // The share arrives as a percentage already, so only the sign is added: 42 reads "42%".
        row.note = QString::number(highlights.biggestSharePct) + QLatin1Char('%');
        column->addWidget(AiReportCardFrame::row(row, card));
    }
    if (const auto& largest = highlights.largestExpense) {
        AiReportCardFrame::Row row{tr3(QStringLiteral("가장 큰 한 건"), QStringLiteral("最も大きい一件"),
                                       QStringLiteral("Largest single expense")),
                                   formatter.format(largest->amount), QStringLiteral("ai_report_highlight_largest")};
        // The other way round from the category row: the value is the amount alone and the note
        // tells what it was spent on.
        row.note = largest->name;
        column->addWidget(AiReportCardFrame::row(row, card));
    }
    column->addWidget(AiReportCardFrame::row(
        {tr3(QStringLiteral("하루 평균"), QStringLiteral("1日平均"), QStringLiteral("Daily average")),
         formatter.format(highlights.dailyAverage), QStringLiteral("ai_report_highlight_daily_average")},
        card));
    // The number is joined to its unit inside each translation, as the unit and the space before
    // it differ by language: 3 gives "3일", "3日" or "3 days".
    const QString days = QString::number(highlights.noSpendDays);
    column->addWidget(AiReportCardFrame::row(
        {tr3(QStringLiteral("무지출"), QStringLiteral("無支出"), QStringLiteral("No-spend")),
         tr3(days + QStringLiteral("일"), days + QStringLiteral("日"), days + QStringLiteral(" days")),
         QStringLiteral("ai_report_highlight_no_spend")},
        card));
    return card;
}

// Sets the title and, where it is needed, the legend in one line above the bars.
QWidget* AiReportPeriodCards::trend(const AiReportCardFigures& figures, const CurrencyFormatter& formatter,
                                    QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_trend_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(AiReportCardFrame::title(
        tr3(QStringLiteral("지출 추이"), QStringLiteral("支出の推移"), QStringLiteral("Spending trend")), card));
    // The stretch takes up the free width between the title and what follows, which keeps the
    // legend at the right edge.
    heading->addStretch(1);
    // One bucket with a previous amount is enough to bring in the legend, since at least one
    // outlined bar is drawn then. A previous amount of zero counts as well: the test is whether a
    // value is there, not how large it is.
    const bool withPrevious = std::any_of(figures.trend.begin(), figures.trend.end(),
                                          [](const auto& bucket) { return bucket.previousAmount.has_value(); });
    if (withPrevious) {
        QWidget* current = periodLegendDot(true, periodThisLabel(), card);
        current->setObjectName(QStringLiteral("ai_report_trend_legend_this"));
        heading->addWidget(current);
        QWidget* previous = periodLegendDot(false, periodPreviousLabel(), card);
        previous->setObjectName(QStringLiteral("ai_report_trend_legend_previous"));
        heading->addWidget(previous);
    }
    // The heading was made without a parent; adding it to the column hands it over to the card's
    // layout, which then owns it.
    column->addLayout(heading);
    // The bars take the figures as a whole and not just the buckets, because the label of a bucket
    // is worked out from them. The formatter is used only during construction and need not outlive
    // this call.
    column->addWidget(new AiReportTrendBars(figures, formatter, card));
    return card;
}

// Explains the growth of one category from top to bottom: how much it grew, the cause in words,
// the count and the average per purchase before and after, and then the unusually large items if
// there are some.
QWidget* AiReportPeriodCards::driver(const AiReportCardFigures::Driver& driver, const CurrencyFormatter& formatter,
                                     QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_driver_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    const AppColors& colours = AppColors::of(parent);
    // The title and, at the right edge, the category with its growth.
    auto* heading = new AiReportPaintedRow(
        {{tr3(QStringLiteral("왜 늘었나"), QStringLiteral("なぜ増えたか"), QStringLiteral("Why it went up")),
          AiReportCardFrame::font(card, 15, QFont::Bold), colours.textPrimary, QStringLiteral("ai_report_card_title")},
         {driver.name + QStringLiteral("  +") + formatter.format(driver.delta), AiReportCardFrame::font(card, 14, QFont::Bold),
          AppColors::danger, QStringLiteral("ai_report_driver_delta")}},
        1, column->spacing(), card);
    heading->setObjectName(QStringLiteral("ai_report_driver_heading"));
    column->addWidget(heading);
    // The text for a growth in both count and amount is also the fallback: a cause other than
    // "count" or "price" ends up here, so a new cause needs a branch of its own to be told apart.
    QString cause = tr3(QStringLiteral("건수와 금액이 함께 늘어서"), QStringLiteral("回数も金額も増えて"),
                        QStringLiteral("More often and bigger"));
    if (driver.cause == QLatin1String("count"))
        cause = tr3(QStringLiteral("자주 써서"), QStringLiteral("回数が増えて"), QStringLiteral("More often"));
    else if (driver.cause == QLatin1String("price"))
        cause = tr3(QStringLiteral("한 번에 크게 써서"), QStringLiteral("1回の金額が増えて"), QStringLiteral("Bigger each time"));
    AiReportPaintedText* causeLine = AiReportCardFrame::text(cause, 13, QFont::Normal, colours.textSecondary, card);
    causeLine->setObjectName(QStringLiteral("ai_report_driver_cause"));
    column->addWidget(causeLine);
    // The count is a plain number and goes through formatNumber; the average in the next row is
    // money and goes through format.
    column->addWidget(periodDriverRow(QStringLiteral("ai_report_driver_count"),
                                      tr3(QStringLiteral("건수"), QStringLiteral("件数"), QStringLiteral("Count")),
                                      formatter.formatNumber(driver.previousCount), formatter.formatNumber(driver.count), card));
    column->addWidget(periodDriverRow(QStringLiteral("ai_report_driver_average"),
                                      tr3(QStringLiteral("건당"), QStringLiteral("1件あたり"), QStringLiteral("Per purchase")),
                                      formatter.format(driver.previousAverage), formatter.format(driver.average), card));
    // The subheading belongs to the items, so both are left out together when the list is empty.
    if (!driver.bigItems.isEmpty()) {
        column->addWidget(AiReportCardFrame::text(
            tr3(QStringLiteral("평소보다 큰 건"), QStringLiteral("いつもより大きい支出"), QStringLiteral("Bigger than usual")), 12,
            QFont::DemiBold, colours.textSecondary, card));
        for (int i = 0; i < driver.bigItems.size(); ++i) {
            const AiReportCardFigures::DatedAmount& item = driver.bigItems[i];
            // The index keeps the object names of the rows apart: the first item's row is
            // ai_report_driver_big_0 and its amount ai_report_driver_big_0_amount.
            const QString name = QStringLiteral("ai_report_driver_big_%1").arg(i);
            QList<AiReportPaintedRow::Text> texts{{aiReportShortDate(item.date), AiReportCardFrame::font(card, 12, QFont::Normal),
                                                   colours.textHint, name + QStringLiteral("_date")}};
            // The factor is optional; without it the row has just the date and the amount.
            if (item.times)
                texts.append({periodTimesText(*item.times), AiReportCardFrame::font(card, 12, QFont::Bold), AppColors::danger,
                              name + QStringLiteral("_times")});
            // Has to be read before the amount is appended, so that it is the amount's own index:
            // 1 after a date alone, 2 after a date and a factor. A fixed number would fit only one
            // of the two cases.
            const int stretchAt = int(texts.size());
            texts.append({formatter.format(item.amount), AiReportCardFrame::font(card, 13, QFont::Normal), colours.textPrimary,
                          name + QStringLiteral("_amount")});
            auto* line = new AiReportPaintedRow(std::move(texts), stretchAt, 8, card);
            line->setObjectName(name);
            column->addWidget(line);
        }
    }
    return card;
}

// Lays the categories out as a table with the columns name, this period, previous period and
// change. The rows keep the order of the list.
QWidget* AiReportPeriodCards::categoryDeltas(const QList<AiReportCardFigures::CategoryDelta>& deltas,
                                             const CurrencyFormatter& formatter, QWidget* parent) {
    // The caller has to check for null before it adds the card to a layout.
    if (deltas.isEmpty()) return nullptr;
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_category_delta_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    const AppColors& colours = AppColors::of(parent);
    column->addWidget(AiReportCardFrame::title(
        tr3(QStringLiteral("무엇이 달라졌나"), QStringLiteral("何が変わったか"), QStringLiteral("What changed")), card));
    const QFont header = AiReportCardFrame::font(card, 11, QFont::Normal);
    const QFont body = AiReportCardFrame::font(card, 13, QFont::Normal);
    // The list starts with the header as its first row. Its first cell is empty because the column
    // of names needs no heading, but it must be there to keep the other headings above their
    // numbers.
    QList<QList<AiReportPaintedTable::Text>> rows{
        {{QString(), header, colours.textHint, {}},
         {periodThisLabel(), header, colours.textHint, {}},
         {periodPreviousLabel(), header, colours.textHint, {}},
         {tr3(QStringLiteral("차이"), QStringLiteral("差"), QStringLiteral("Change")), header, colours.textHint, {}}}};
    // The index counts categories and not table rows: the first category is ai_report_delta_name_0
    // although it stands in the second row, below the header.
    for (int r = 0; r < deltas.size(); ++r) {
        const AiReportCardFigures::CategoryDelta& delta = deltas[r];
        // The one value decides the sign, the number and the colour of the last cell, so the three
        // are taken from the same difference.
        const qint64 change = delta.change();
        rows.append({{delta.name, body, colours.textPrimary, QStringLiteral("ai_report_delta_name_%1").arg(r)},
                     {formatter.formatNumber(delta.amount), body, colours.textPrimary, {}},
                     {formatter.formatNumber(delta.previousAmount), body, colours.textSecondary, {}},
                     {(change > 0 ? QStringLiteral("+") : QStringLiteral("-")) + formatter.formatNumber(change),
                      AiReportCardFrame::font(card, 13, QFont::DemiBold), change > 0 ? AppColors::danger : AppColors::success,
                      QStringLiteral("ai_report_delta_change_%1").arg(r)}});
    }
    auto* table = new AiReportPaintedTable(std::move(rows), 12, 6, card);
    table->setObjectName(QStringLiteral("ai_report_delta_table"));
    column->addWidget(table);
    return card;
}

}  // namespace quillet
