/*
 * Builds payloads from expenses, incomes and budgets, constructs the card widget from the
 * resulting JSON and verdict, and compares which cards appear, in what order and with what texts
 * and colours. Painted texts are looked up by name through two helpers, whereas the gauge and the
 * trend bars are found as child widgets. Further tests read hand-written or broken JSON straight
 * into the figures behind the cards and check the small functions for dates, bar heights and
 * labels. Labels are Korean in the payload and translated for display, so the widget tests fix the
 * language to English.
 */
#include "features/ai_report/presentation/widgets/ai_report_number_cards.h"

#include "core/currency/currency_formatter.h"
#include "features/ai_report/presentation/ai_report_card_figures.h"
#include "features/ai_report/presentation/widgets/ai_report_gauge.h"
#include "features/ai_report/presentation/widgets/ai_report_trend_bars.h"
#include "support/scoped_language.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include "ai_report_test_env.h"

#include <QApplication>
#include <QLabel>

#include <array>
#include <functional>

namespace quillet {
namespace {

using test::aiSpend;
using test::at;
using test::monthCycle;

const CurrencyFormatter& cardsWon() {
    static const CurrencyFormatter formatter(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    return formatter;
}

// A March report seen on the given day, with a budget of 300,000.
AiReportPayloadArgs marchOn(int day, QList<Expense> expenses) {
    // Seen at noon, with the current day counted as elapsed: on the 10th, 10 days are gone and 21
    // remain.
    return test::aiArgs(monthCycle(2025, 3), at(2025, 3, day, 12), std::move(expenses));
}

Income incomeOf(double amount, QDate day) {
    Income income;
    income.id = QStringLiteral("pay");
    income.amount = amount;
    // Nine o'clock local time in milliseconds since the epoch, so the income falls on the given
    // local date.
    income.date = QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch();
    return income;
}

// The cards paint most of their texts themselves: read them by name.
QString textOf(const AiReportNumberCards& cards, const char* name) {
    const auto shown = cards.shownText(QString::fromLatin1(name));
    // A missing text comes back as a marker with its name, so a failed comparison says which one
    // was not shown.
    return shown ? shown->text : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

QColor colourOf(const AiReportNumberCards& cards, const char* name) {
    const auto shown = cards.shownText(QString::fromLatin1(name));
    // The invalid colour for a missing text equals none of the expected theme colours, so the
    // comparison fails.
    return shown ? shown->colour : QColor();
}

class AiReportNumberCardsTest : public ::testing::Test {
protected:
    // The expectations use AppColors::light(). The language member is constructed before this body
    // runs, so language and theme are both set before a test creates its cards.
    AiReportNumberCardsTest() { AppTheme::apply(*qApp, false); }
    test::ScopedLanguage english{AppLanguage::English};
};

TEST_F(AiReportNumberCardsTest, EachPayloadGetsItsCardsInOrder) {
    struct Case {
        const char* name;
        AiReportPayloadArgs args;
        QStringList cards;
        std::function<void(const AiReportNumberCards&)> check;
    };
    // 30,000 spent in two categories. With the budget set to 0 and an income of 50,000, the
    // ledger's net is 20,000.
    AiReportPayloadArgs noBudget = marchOn(10, {aiSpend(20000, {2025, 3, 5}), aiSpend(10000, {2025, 3, 8}, "cafe")});
    noBudget.budgetAmount = 0;
    noBudget.incomes = {incomeOf(50000, {2025, 3, 2})};
    AiReportPayloadArgs overspent = noBudget;
    // The copy brought the income along; without it the net is 0 - 30,000, shown as 30,000 in red.
    overspent.incomes.clear();
    AiReportPayloadArgs unchanged = marchOn(10, {aiSpend(20000, {2025, 3, 5}), aiSpend(10000, {2025, 3, 8}, "cafe")});
    // The same amounts per category as in March. All differences are 0, so neither a driver nor a
    // delta card appears, while the comparison card still does.
    unchanged.previousExpenses = test::newestFirst({aiSpend(20000, {2025, 2, 3}), aiSpend(10000, {2025, 2, 4}, "cafe")});
    // The first ten days of February up to the last millisecond, matching the ten days elapsed in
    // March.
    unchanged.previousRange = StatsDateRange{QDate(2025, 2, 1).startOfDay(), at(2025, 2, 10, 23, 59, 59, 999)};
    unchanged.previousLabel = QStringLiteral("지난 주기 같은 기간");
    AiReportPayloadArgs scheduled = marchOn(10, {aiSpend(290000, {2025, 3, 4})});
    // 290,000 spent and 22,000 still due make 312,000 against 300,000, which is 12,000 too much.
    // The daily amount left stops at 0 instead of going negative.
    scheduled.laterExpenses = {aiSpend(22000, {2025, 3, 20}, "housing")};

    const std::vector<Case> cases{
        {"no budget: the ledger's three rows instead of the gauge", noBudget,
         {"ai_report_ledger_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             EXPECT_EQ(textOf(cards, "ai_report_ledger_income_value"), "50,000원");
             EXPECT_EQ(textOf(cards, "ai_report_ledger_spent_value"), "30,000원");
             EXPECT_EQ(textOf(cards, "ai_report_ledger_net_value"), "20,000원");
             EXPECT_EQ(colourOf(cards, "ai_report_ledger_net_value"), AppColors::light().textPrimary);
             EXPECT_FALSE(cards.findChild<AiReportGauge*>());
         }},
        {"no budget, spent beyond the income: the net without its sign, in red", overspent,
         {"ai_report_ledger_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             EXPECT_EQ(textOf(cards, "ai_report_ledger_net_value"), "30,000원");
             EXPECT_EQ(colourOf(cards, "ai_report_ledger_net_value"), AppColors::danger);
         }},
        {"130 %: the percentage and a full red ring", marchOn(10, {aiSpend(390000, {2025, 3, 6})}),
         {"ai_report_budget_gauge_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             auto* gauge = cards.findChild<AiReportGauge*>("ai_report_gauge");
             // A failure returns from this lambda only, before the null pointer is used; the loop
             // then goes on to the next payload.
             ASSERT_TRUE(gauge);
             EXPECT_EQ(gauge->centre()->text(), "130%");
             // 390,000 of 300,000 is 1.3, but the ring stops at a full turn while the text keeps
             // the 130%.
             EXPECT_DOUBLE_EQ(gauge->painter().fraction, 1.0);
             EXPECT_EQ(gauge->painter().arc, AppColors::danger);
             EXPECT_EQ(colourOf(cards, "ai_report_gauge_percent"), AppColors::danger);
             EXPECT_EQ(textOf(cards, "ai_report_gauge_spent"), "390,000원");
             EXPECT_EQ(textOf(cards, "ai_report_gauge_total"), "/ 300,000원");
             EXPECT_EQ(textOf(cards, "ai_report_gauge_days_left"), "21 days left");
         }},
        {"one trend bucket: no trend card", marchOn(1, {aiSpend(20000, {2025, 3, 1})}),
         {"ai_report_budget_gauge_card", "ai_report_highlights_card"}, {}},
        {"seven buckets: dense", marchOn(7, {aiSpend(20000, {2025, 3, 2})}),
         {"ai_report_budget_gauge_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             auto* bars = cards.findChild<AiReportTrendBars*>();
             ASSERT_TRUE(bars);
             EXPECT_TRUE(bars->isDense());
             EXPECT_EQ(bars->sizeHint().height(), 96);
             EXPECT_EQ(bars->drawnLabels(), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
         }},
        {"nine buckets: every second label", marchOn(9, {aiSpend(20000, {2025, 3, 2})}),
         {"ai_report_budget_gauge_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             auto* bars = cards.findChild<AiReportTrendBars*>();
             ASSERT_TRUE(bars);
             // Skipped labels stay as empty entries, so the list keeps one entry per bar and each
             // label its own position.
             EXPECT_EQ(bars->drawnLabels(), QStringList({"1", "", "3", "", "5", "", "7", "", "9"}));
         }},
        {"every category unchanged: no delta card", unchanged,
         {"ai_report_budget_gauge_card", "ai_report_comparison_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             EXPECT_EQ(textOf(cards, "ai_report_comparison_previous_label"), "Same span last cycle");
             EXPECT_EQ(textOf(cards, "ai_report_comparison_result_label"), "less");
             EXPECT_EQ(textOf(cards, "ai_report_comparison_result_value"), "0원");
             EXPECT_EQ(colourOf(cards, "ai_report_comparison_result_value"), AppColors::light().textPrimary);
         }},
        {"scheduled beyond the budget: the rest in red without its sign", scheduled,
         {"ai_report_budget_gauge_card", "ai_report_upcoming_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             EXPECT_EQ(textOf(cards, "ai_report_upcoming_remaining_after_value"), "12,000원");
             EXPECT_EQ(colourOf(cards, "ai_report_upcoming_remaining_after_value"), AppColors::danger);
             EXPECT_EQ(textOf(cards, "ai_report_upcoming_daily_after_value"), "0원");
             EXPECT_EQ(textOf(cards, "ai_report_upcoming_total_value"), "22,000원");
         }},
        {"no previous period: highlights with the daily average and no-spend days",
         marchOn(10, {aiSpend(20000, {2025, 3, 5}), aiSpend(10000, {2025, 3, 8}, "cafe")}),
         {"ai_report_budget_gauge_card", "ai_report_highlights_card", "ai_report_trend_card"},
         [](const AiReportNumberCards& cards) {
             EXPECT_EQ(textOf(cards, "ai_report_highlight_biggest_value"), "식비 20,000원");
             EXPECT_EQ(textOf(cards, "ai_report_highlight_biggest_note"), "67%");
             EXPECT_FALSE(cards.findChild<QWidget*>("ai_report_highlight_largest"));  // fewer than three: no outliers
             // 30,000 over the 10 elapsed days, not over the 2 with spending; the other 8 are the
             // no-spend days below.
             EXPECT_EQ(textOf(cards, "ai_report_highlight_daily_average_value"), "3,000원");
             EXPECT_EQ(textOf(cards, "ai_report_highlight_no_spend_value"), "8 days");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AiReportPayload payload = buildAiReportPayload(c.args);
        AiReportNumberCards cards(payload.json, payload.verdict, cardsWon());
        EXPECT_EQ(cards.cardNames(), c.cards);
        // A row without a check holds an empty function, and calling that would throw.
        if (c.check) c.check(cards);
    }
}

TEST_F(AiReportNumberCardsTest, ThePreviousPeriodBringsTheDriverAndTheLargestChanges) {
    // Food doubled by count; five other categories moved, one stayed.
    QList<Expense> now{aiSpend(10000, {2025, 3, 2}), aiSpend(10000, {2025, 3, 3}), aiSpend(10000, {2025, 3, 4}),
                       aiSpend(10000, {2025, 3, 5}), aiSpend(10000, {2025, 3, 6}), aiSpend(10000, {2025, 3, 7})};
    QList<Expense> before{aiSpend(10000, {2025, 2, 2}), aiSpend(10000, {2025, 2, 3}), aiSpend(10000, {2025, 2, 4})};
    const char* others[] = {"cafe", "transport", "housing", "gym", "books", "same"};
    // The first five spend 1,000 to 5,000 now against twice that before, changes of -1,000 to
    // -5,000. The last has 6,000 on both sides.
    for (int i = 0; i < 6; ++i) {
        now.append(aiSpend(1000 * (i + 1), {2025, 3, 8}, others[i]));
        before.append(aiSpend(i == 5 ? 6000 : 1000 * (i + 1) * 2, {2025, 2, 8}, others[i]));
    }
    AiReportPayloadArgs args = marchOn(10, now);
    args.previousExpenses = test::newestFirst(before);
    args.previousRange = StatsDateRange{QDate(2025, 2, 1).startOfDay(), at(2025, 2, 10, 23, 59, 59, 999)};
    args.previousLabel = QStringLiteral("지난 주기");
    const AiReportPayload payload = buildAiReportPayload(args);
    AiReportNumberCards cards(payload.json, payload.verdict, cardsWon());
    // With a previous period the comparison card takes the place of the highlights, and the driver
    // and delta cards follow the trend.
    EXPECT_EQ(cards.cardNames(), QStringList({"ai_report_budget_gauge_card", "ai_report_comparison_card", "ai_report_trend_card",
                                              "ai_report_driver_card", "ai_report_category_delta_card"}));
    // 60,000 now against 30,000 before. Purchases went from 3 to 6 at an unchanged 10,000 each, so
    // the cause is their number and not their price.
    EXPECT_EQ(textOf(cards, "ai_report_driver_delta"), "식비  +30,000원");
    EXPECT_EQ(textOf(cards, "ai_report_driver_cause"), "More often");
    EXPECT_EQ(textOf(cards, "ai_report_driver_count_before"), "3");
    EXPECT_EQ(textOf(cards, "ai_report_driver_count_after"), "6");
    EXPECT_EQ(textOf(cards, "ai_report_comparison_previous_label"), "Last cycle");
    // Five changes, largest first; the unchanged category is left out.
    const QList<AiReportCardFigures::CategoryDelta>& deltas = cards.figures().deltas;
    // Six categories changed but five are listed, ranked by size whatever the sign: +30,000 first,
    // then the -5,000 of books. The -1,000 of cafe is the smallest and falls away. The assert also
    // guards the indexes below.
    ASSERT_EQ(deltas.size(), 5);
    EXPECT_EQ(deltas[0].name, "식비");
    EXPECT_EQ(textOf(cards, "ai_report_delta_change_0"), "+30,000");
    // A rise in spending takes the danger colour, a fall the success colour.
    EXPECT_EQ(colourOf(cards, "ai_report_delta_change_0"), AppColors::danger);
    EXPECT_EQ(textOf(cards, "ai_report_delta_change_1"), "-5,000");
    EXPECT_EQ(colourOf(cards, "ai_report_delta_change_1"), AppColors::success);
}

TEST_F(AiReportNumberCardsTest, TheDocumentIsReadForgivingly) {
    // The sections are present but carry fractions, nulls and wrong types, so a section's presence
    // and its values are tested apart: the budget exists even though its spent falls back to 0.
    // The remaining days come from the period and end up in the budget figures.
    const QByteArray hand = R"({"period": {"elapsedDays": 3.9, "remainingDays": null},
        "budget": {"total": 1000.7, "spent": "500", "usagePct": null},
        "ledger": {"spent": 301.2, "noSpendDays": 1},
        "categories": [{"name": 5, "amount": 100}],
        "prev": {"spent": 9},
        "upcoming": {"items": "none"},
        "trend": {"label": "x"}})";
    const AiReportCardFigures figures = AiReportCardFigures::read(hand);
    ASSERT_TRUE(figures.budget);
    EXPECT_EQ(figures.budget->total, 1000);  // reals cut
    EXPECT_EQ(figures.budget->spent, 0);     // a text is no number
    EXPECT_EQ(figures.budget->usagePct, 0);
    EXPECT_EQ(figures.budget->remainingDays, 0);
    EXPECT_EQ(figures.ledger.spent, 301);
    // The 3.9 elapsed days are cut to 3 before dividing; 4 days would give 75.
    EXPECT_EQ(figures.highlights.dailyAverage, 100);  // 301 / 3 days
    ASSERT_TRUE(figures.highlights.biggestCategory);
    EXPECT_EQ(figures.highlights.biggestCategory->name, "");
    ASSERT_TRUE(figures.comparison);
    EXPECT_EQ(figures.comparison->previousLabel, "");
    ASSERT_TRUE(figures.upcoming);
    EXPECT_TRUE(figures.upcoming->items.isEmpty());
    EXPECT_TRUE(figures.trend.isEmpty());

    const AiReportCardFigures broken = AiReportCardFigures::read("not json");
    EXPECT_FALSE(broken.budget);
    EXPECT_FALSE(broken.comparison);
    EXPECT_EQ(broken.highlights.dailyAverage, 0);  // no days, no division
    AiReportNumberCards cards("not json", AiReportVerdict::good, cardsWon());
    // Without a budget the ledger stands in for the gauge, and the highlights are still built, so
    // unreadable input gives two cards rather than none.
    EXPECT_EQ(cards.cardNames(), QStringList({"ai_report_ledger_card", "ai_report_highlights_card"}));
}

TEST(AiReportCardTextsTest, ShortDatesAndBarHeights) {
    // Only a real date with two-digit month and day is shortened, losing its leading zeros. Month
    // 13, a one-digit month and an empty text come back unchanged.
    const std::pair<const char*, const char*> dates[] = {
        {"2025-03-07", "3/7"}, {"2025-12-25", "12/25"}, {"2025-3-7", "2025-3-7"}, {"2025-13-45", "2025-13-45"}, {"", ""}};
    for (const auto& [iso, shown] : dates) EXPECT_EQ(aiReportShortDate(QString::fromLatin1(iso)), QString::fromLatin1(shown)) << iso;
    // Heights run from 2 to 64: 500 of 1,000 gives 32, while 1 of 1,000 would give 0.064 and is
    // lifted to 2. A largest amount of 0 also gives 2, without a division.
    EXPECT_EQ(aiReportTrendBarHeight(0, 0), 2.0);
    EXPECT_EQ(aiReportTrendBarHeight(1, 1000), 2.0);
    EXPECT_EQ(aiReportTrendBarHeight(500, 1000), 32.0);
    EXPECT_EQ(aiReportTrendBarHeight(1000, 1000), 64.0);
}

TEST(AiReportCardTextsTest, TrendAndPreviousLabelsFollowTheInterfaceLanguageWhileThePayloadStaysKorean) {
    struct Case {
        const char* name;
        BudgetCycle cycle;
        QDateTime now;
        int index;
        const char* ko;
        const char* ja;
        const char* en;
    };
    // Each cycle and current day lead to another kind of label: 10 elapsed days give days, 20 give
    // weeks, January to mid-April months, and 2023 to 2025 years. The cycle begun in November 2024
    // has reached 2025, so its month labels carry the year. The index counts from 0.
    const std::vector<Case> cases{
        {"daily", monthCycle(2025, 3), at(2025, 3, 10, 12), 2, "3일", "3日", "3"},
        {"weekly", monthCycle(2025, 3), at(2025, 3, 20, 12), 1, "2주", "第2週", "Week 2"},
        {"monthly", test::cycleOf({2025, 1, 1}, {2025, 12, 31}), at(2025, 4, 15, 12), 2, "3월", "3月", "Mar"},
        {"across a year", test::cycleOf({2024, 11, 1}, {2025, 10, 31}), at(2025, 2, 10, 12), 0, "24년 11월", "24年11月", "Nov 24"},
        {"yearly", test::cycleOf({2023, 1, 1}, {2025, 12, 31}), at(2025, 3, 1, 12), 1, "2024년", "2024年", "2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AiReportPayload payload = buildAiReportPayload(test::aiArgs(c.cycle, c.now, {aiSpend(1000, c.now.date())}));
        // The stored label is Korean; the display labels below are derived from the figures, the
        // index and the language asked for.
        EXPECT_EQ(QString::fromStdString(test::aiDocument(payload)["trend"][c.index]["label"].get<std::string>()),
                  QString::fromUtf8(c.ko));
        const AiReportCardFigures figures = AiReportCardFigures::read(payload.json);
        EXPECT_EQ(aiReportTrendLabel(figures, c.index, AppLanguage::Korean), QString::fromUtf8(c.ko));
        EXPECT_EQ(aiReportTrendLabel(figures, c.index, AppLanguage::Japanese), QString::fromUtf8(c.ja));
        EXPECT_EQ(aiReportTrendLabel(figures, c.index, AppLanguage::English), QString::fromUtf8(c.en));
    }
    // The payload's label first, then Korean, Japanese and English. An empty label stays empty in
    // all three.
    const std::vector<std::array<const char*, 4>> previous{
        {"지난 주기 같은 기간", "지난 주기 같은 기간", "前サイクルの同じ期間", "Same span last cycle"},
        {"지난 주기", "지난 주기", "前サイクル", "Last cycle"},
        {"", "", "", ""},
    };
    for (const auto& [payloadLabel, ko, ja, en] : previous) {
        const QString label = QString::fromUtf8(payloadLabel);
        EXPECT_EQ(aiReportPreviousLabel(label, AppLanguage::Korean), QString::fromUtf8(ko));
        EXPECT_EQ(aiReportPreviousLabel(label, AppLanguage::Japanese), QString::fromUtf8(ja));
        EXPECT_EQ(aiReportPreviousLabel(label, AppLanguage::English), QString::fromUtf8(en));
    }
}

}  // namespace
}  // namespace quillet
