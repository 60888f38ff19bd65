/*
 * Builds the report's money cards from figures computed beforehand: the budget gauge, the plain
 * ledger and the expenses still to come. The code here only formats amounts, picks colours and
 * leaves out parts that have no value. Frames, rows and fonts come from AiReportCardFrame, so the
 * cards look alike, and amounts go through the CurrencyFormatter passed in. A card is a snapshot
 * created under the given parent; new figures need a new card. Object names are given to the
 * individual figures so that they can be found in the widget tree.
 */
#include "features/ai_report/presentation/widgets/ai_report_budget_cards.h"

#include "core/currency/currency_formatter.h"
#include "features/ai_report/presentation/widgets/ai_report_card_frame.h"
#include "features/ai_report/presentation/widgets/ai_report_gauge.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"
#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

// There is no default branch, so a compiler can report a verdict without a case. `over` leaves the
// switch for the return below it, which also gives any value outside the enum the danger colour.
QColor aiReportVerdictColour(AiReportVerdict verdict) {
    switch (verdict) {
    case AiReportVerdict::good: return AppColors::success;
    case AiReportVerdict::caution: return AppColors::amber;
    case AiReportVerdict::over: break;
    }
    return AppColors::danger;
}

// The verdict is passed in rather than derived from the percentage, so the colour follows the
// verdict even where the number alone might suggest another.
QWidget* AiReportBudgetCards::gauge(const AiReportCardFigures::Gauge& gauge, AiReportVerdict verdict,
                                    const CurrencyFormatter& formatter, QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_budget_gauge_card"), parent);
    const AppColors& colours = AppColors::of(parent);
    const QColor tone = aiReportVerdictColour(verdict);
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    auto* ring = new AiReportGauge(card);
    ring->setObjectName(QStringLiteral("ai_report_gauge"));
    // The ring draws from fraction() while the text in its centre prints usagePct. The percentage
    // is not capped here, so a budget used to 120 % reads "120%".
    ring->setPainter({gauge.fraction(), colours.divider, tone});
    // font() gives a read-only reference, so a copy is changed and set back; the family and
    // everything else not named here stay as they were.
    QFont centreFont = ring->centre()->font();
    centreFont.setPixelSize(20);
    centreFont.setWeight(QFont::Bold);
    ring->centre()->setFont(centreFont);
    ring->centre()->setText(QString::number(gauge.usagePct) + QLatin1Char('%'));
    ring->centre()->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(tone)));
    // Keeps the colour readable as a value, since the one in the style sheet is only part of a
    // string.
    ring->centre()->setProperty("textColour", tone);
    line->addWidget(ring);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(4);
    // Together with the stretch after the chip, this centres the figures vertically beside the
    // ring, with or without the chip.
    figures->addStretch(1);
    AiReportPaintedText* spent = AiReportCardFrame::text(formatter.format(gauge.spent), 22, QFont::Bold, colours.textPrimary, card);
    spent->setObjectName(QStringLiteral("ai_report_gauge_spent"));
    figures->addWidget(spent);
    AiReportPaintedText* total = AiReportCardFrame::text(QStringLiteral("/ ") + formatter.format(gauge.total), 13, QFont::Normal,
                                            colours.textSecondary, card);
    total->setObjectName(QStringLiteral("ai_report_gauge_total"));
    figures->addWidget(total);
    // On zero or fewer remaining days the chip is left out rather than showing "0 days left".
    if (gauge.remainingDays > 0) {
        // The number stands in the middle in Korean and Japanese but first in English: 5 gives 남은
        // 5일, 残り5日 and "5 days left".
        const QString days = QString::number(gauge.remainingDays);
        // A label: the chip's padding and round background come from its style sheet.
        auto* chip = new QLabel(tr3(QStringLiteral("남은 ") + days + QStringLiteral("일"),
                                    QStringLiteral("残り") + days + QStringLiteral("日"), days + QStringLiteral(" days left")),
                                card);
        chip->setTextFormat(Qt::PlainText);
        chip->setFont(AiReportCardFrame::font(card, 12, QFont::DemiBold));
        chip->setProperty("textColour", colours.textSecondary);
        chip->setObjectName(QStringLiteral("ai_report_gauge_days_left"));
        chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                .arg(cssColour(colours.textSecondary), cssColour(colours.surfaceMuted)));
        // Aligned left, the chip is as wide as its text and padding; otherwise its background
        // would run across the whole column.
        figures->addWidget(chip, 0, Qt::AlignLeft);
    }
    figures->addStretch(1);
    line->addLayout(figures, 1);
    AiReportCardFrame::column(card)->addLayout(line);
    return card;
}

// The net is taken from the ledger as it is, not worked out from the two rows above it, so the
// three figures have to agree before they get here.
QWidget* AiReportBudgetCards::ledgerOnly(const AiReportCardFigures::Ledger& ledger, const CurrencyFormatter& formatter,
                                         QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_ledger_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    column->addWidget(AiReportCardFrame::row(
        {tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")), formatter.format(ledger.income),
         QStringLiteral("ai_report_ledger_income")},
        card));
    column->addWidget(AiReportCardFrame::row(
        {tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")), formatter.format(ledger.spent),
         QStringLiteral("ai_report_ledger_spent")},
        card));
    // The amount has no sign, so a net below zero says so in red, as the
    // budget left after scheduled expenses does.
    AiReportCardFrame::Row net{tr3(QStringLiteral("차액"), QStringLiteral("差額"), QStringLiteral("Net")),
                               formatter.format(ledger.net), QStringLiteral("ai_report_ledger_net")};
    // Only a net below zero changes colour: -500 turns red, while 0 keeps the row's usual colour.
    if (ledger.net < 0) net.valueColour = AppColors::danger;
    column->addWidget(AiReportCardFrame::row(net, card));
    return card;
}

// From top to bottom: the total, a note, the dated items, then what the budget looks like after
// them. The last two rows depend on optional figures and are tested separately.
QWidget* AiReportBudgetCards::upcoming(const AiReportCardFigures::Upcoming& upcoming, const CurrencyFormatter& formatter,
                                       QWidget* parent) {
    QFrame* card = AiReportCardFrame::card(QStringLiteral("ai_report_upcoming_card"), parent);
    QVBoxLayout* column = AiReportCardFrame::column(card);
    const AppColors& colours = AppColors::of(parent);
    AiReportCardFrame::Row heading{tr3(QStringLiteral("남은 기간 확정 지출"), QStringLiteral("残り期間の確定支出"),
                                       QStringLiteral("Already scheduled")),
                                   formatter.format(upcoming.total), QStringLiteral("ai_report_upcoming_total")};
    heading.bold = true;
    column->addWidget(AiReportCardFrame::row(heading, card));
    column->addWidget(AiReportCardFrame::mutedLine(tr3(QStringLiteral("이미 기록된 할부·고정지출이에요"),
                                                       QStringLiteral("すでに記録済みの分割・固定費です"),
                                                       QStringLiteral("Installments and fixed expenses on record")),
                                                   card));
    // Items appear in the order given and without a limit on their number. With none, the card
    // still shows the total and the note.
    for (int i = 0; i < upcoming.items.size(); ++i) {
        const AiReportCardFigures::DatedAmount& item = upcoming.items[i];
        // The position makes the names distinct even when two items share a date and a name: the
        // first item's amount is ai_report_upcoming_item_0_amount.
        const QString name = QStringLiteral("ai_report_upcoming_item_%1").arg(i);
        // The date and the name from the left, the amount at the right edge.
        auto* line = new AiReportPaintedRow(
            {{aiReportShortDate(item.date), AiReportCardFrame::font(card, 12, QFont::Normal), colours.textHint, name + QStringLiteral("_date")},
             {item.name, AiReportCardFrame::font(card, 13, QFont::Normal), colours.textPrimary, name + QStringLiteral("_name")},
             {formatter.format(item.amount), AiReportCardFrame::font(card, 13, QFont::Normal), colours.textPrimary,
              name + QStringLiteral("_amount")}},
            2, 8, card);
        line->setObjectName(name);
        column->addWidget(line);
    }
    // The test is for presence, not for value: a remainder of exactly 0 is still shown, and one of
    // -3000 is shown in red. The divider comes with this row, so a missing remainder leaves no
    // line behind.
    if (upcoming.remainingAfter) {
        column->addWidget(AiReportCardFrame::divider(card));
        AiReportCardFrame::Row after{tr3(QStringLiteral("확정분 빼고 남는 예산"), QStringLiteral("確定分を除いた残り予算"),
                                         QStringLiteral("Budget left after these")),
                                     formatter.format(*upcoming.remainingAfter),
                                     QStringLiteral("ai_report_upcoming_remaining_after")};
        if (*upcoming.remainingAfter < 0) after.valueColour = AppColors::danger;
        column->addWidget(AiReportCardFrame::row(after, card));
    }
    // Also a test for presence, so an allowance of 0 gets its row. This row keeps the usual colour
    // whatever its amount.
    if (upcoming.dailyAllowanceAfter)
        column->addWidget(AiReportCardFrame::row(
            {tr3(QStringLiteral("그러면 하루"), QStringLiteral("1日あたり"), QStringLiteral("Which is per day")),
             formatter.format(*upcoming.dailyAllowanceAfter), QStringLiteral("ai_report_upcoming_daily_after")},
            card));
    return card;
}

}  // namespace quillet
