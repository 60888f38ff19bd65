/*
 * Checks the functions that turn ledger figures into the texts and ratios of the share cards.
 * Small helpers supply a won formatter, the card inputs and a list of categories, and tables of
 * cases run them through the builders. The results are optionals at two levels: a builder returns
 * nothing when there is no card to show, and a card leaves out single texts that are hidden or
 * have no meaning.
 */
#include "core/currency/currency_formatter.h"
#include "features/share_card/domain/share_card_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet {
namespace {

// ShareCardInputs keeps a pointer to the formatter, so it is a static that outlives the inputs
// made from it.
const CurrencyFormatter& won() {
    static const CurrencyFormatter formatter(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    return formatter;
}

ShareCardInputs inputs(bool hide, int days = 10) {
    return ShareCardInputs{hide, days, true, QStringLiteral("3/1 ~ 3/31"), &won()};
}

// The shares lie outside 0 to 1 on purpose: the first is 1.4 and the second -0.1 + 0.01 = -0.09.
// Amounts fall by one from 100, so the given order is also the order by size.
QList<CategoryAnalysisItem> categories(int count) {
    QList<CategoryAnalysisItem> items;
    for (int i = 0; i < count; ++i)
        items << CategoryAnalysisItem{QStringLiteral("c%1").arg(i), QStringLiteral("Category %1").arg(i), QStringLiteral("restaurant"),
                                      100 - i, (i == 0 ? 1.4 : -0.1 + i * 0.01)};
    return items;
}

TEST(ShareCardDataTest, PeriodSummaryEdgeCases) {
    struct Case {
        const char* name;
        PeriodLedgerSummary summary;
        bool hide;
        int days;
        int categoryCount;
        bool built;
        std::optional<QString> expense, income, net, average;
    };
    const std::optional<QString> none;
    // The summary holds income, expenses, budget-excluded spending and no-spend days. Averages are
    // rounded to whole won: 25,000 over 4 days is 6,250, and 1,005 over 2 days is 502.5, shown as
    // 503. No-spend days and categories alone don't make a card while amounts are shown, but once
    // amounts are hidden two no-spend days are enough.
    const Case cases[] = {
        {"nothing at all", {0, 0, 0, 3}, false, 10, 2, false, none, none, none, none},
        {"only budget-excluded spending", {0, 0, 5000, 4}, false, 10, 0, true, QStringLiteral("0원"), none, none, none},
        {"income equals expenses", {30000, 30000, 0, 0}, false, 10, 0, true, QStringLiteral("30,000원"), QStringLiteral("30,000원"),
         QStringLiteral("+0원"), QStringLiteral("3,000원")},
        {"more spent than earned", {10000, 25000, 0, 0}, false, 4, 0, true, QStringLiteral("25,000원"), QStringLiteral("10,000원"),
         QStringLiteral("-15,000원"), QStringLiteral("6,250원")},
        {"no income hides income and net", {0, 1005, 0, 0}, false, 2, 0, true, QStringLiteral("1,005원"), none, none,
         QStringLiteral("503원")},
        {"periodDays 0 gives a zero average", {0, 1200, 0, 0}, false, 0, 0, true, QStringLiteral("1,200원"), none, none,
         QStringLiteral("0원")},
        {"hidden, nothing else to show", {500, 1200, 0, 0}, true, 10, 0, false, none, none, none, none},
        {"hidden keeps the no-spend days", {500, 1200, 0, 2}, true, 10, 0, true, none, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = buildPeriodSummaryCardData(c.summary, categories(c.categoryCount), inputs(c.hide, c.days));
        ASSERT_EQ(data.has_value(), c.built);
        if (!data) continue;
        // The optionals are compared whole, so a text that is left out differs from one that reads
        // "0원".
        EXPECT_EQ(data->expenseText, c.expense);
        EXPECT_EQ(data->incomeText, c.income);
        EXPECT_EQ(data->netText, c.net);
        EXPECT_EQ(data->dailyAverageText, c.average);
        EXPECT_EQ(data->noSpendDays, c.summary.noSpendDays);
        EXPECT_EQ(data->periodDays, c.days);
    }
    // Budget-excluded spending alone also qualifies a no-spend card.
    EXPECT_TRUE(buildNoSpendCardData(4, true, inputs(false)));
    // Either condition alone stops the card: no no-spend days, or false as the second argument.
    EXPECT_FALSE(buildNoSpendCardData(0, true, inputs(false)));
    EXPECT_FALSE(buildNoSpendCardData(4, false, inputs(false)));
}

TEST(ShareCardDataTest, AtMostSixCategoriesInTheGivenOrderWithClampedBars) {
    const QList<ShareCardCategory> shown = toShareCategories(categories(8));
    ASSERT_EQ(shown.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shown[i].name, QStringLiteral("Category %1").arg(i));
    EXPECT_EQ(shown[0].ratio, 1.0);  // a share above the whole is drawn full
    EXPECT_EQ(shown[1].ratio, 0.0);  // a negative one empty
    // Only the bar is clamped; the text keeps the real share of 1.4.
    EXPECT_EQ(shown[0].percentText, "140%");
}

TEST(ShareCardDataTest, HiddenReviewKeepsUsageDaysAndCategories) {
    MonthlyReviewEntity review;
    review.totalBudget = 200000;
    review.totalSpent = 250000;
    review.noSpendDays = 3;
    // Seven categories go in so that the limit of six can be seen below.
    for (int i = 0; i < 7; ++i) review.topCategories << CategorySpending{QString::number(i), QStringLiteral("n%1").arg(i), {}, 10, 0.1};
    const auto shown = buildBudgetReviewCardData(review, inputs(false));
    ASSERT_TRUE(shown);
    // 250,000 spent of 200,000 is 50,000 over, and the saved text is then absent.
    EXPECT_EQ(shown->overText, "50,000원");
    EXPECT_FALSE(shown->savedText);
    EXPECT_EQ(shown->budgetText, "200,000원");

    const auto hidden = buildBudgetReviewCardData(review, inputs(true));
    ASSERT_TRUE(hidden);
    // 250,000 / 200,000 is 125%, and the ratio for the bar stops at 1.0. Hiding amounts keeps such
    // shares, as they name no sum.
    EXPECT_EQ(hidden->usageText, "125%");
    EXPECT_EQ(hidden->usageRatio, 1.0);
    EXPECT_FALSE(hidden->withinBudget);
    EXPECT_EQ(hidden->noSpendDays, 3);
    EXPECT_EQ(hidden->periodDays, 10);
    EXPECT_EQ(hidden->categories.size(), 6);
    EXPECT_FALSE(hidden->spentText || hidden->budgetText || hidden->savedText || hidden->overText);

    review.totalBudget = 0;  // a spending log: no usage at all
    const auto noBudget = buildBudgetReviewCardData(review, inputs(false));
    EXPECT_FALSE(noBudget->hasBudget || noBudget->usageText || noBudget->usageRatio || noBudget->budgetText);
    review.totalSpent = 0;
    // With neither a budget nor spending there is no card, although the review still has no-spend
    // days and categories.
    EXPECT_FALSE(buildBudgetReviewCardData(review, inputs(false)));
}

TEST(ShareCardDataTest, CustomBudgetWithNothingLeftToSpendOrOddRates) {
    struct Case {
        const char* name;
        qint64 amount, carryOver, used;
        int days;
        std::optional<QString> usage;
        double ratio;
        bool over;
        std::optional<QString> budget, overText, remaining, average;
    };
    const std::optional<QString> none;
    // The usable budget is amount plus carry-over. At 50,000 - 50,000 = 0 a percentage can't be
    // formed, so the usage text is absent, the bar is full and all 7,000 used is over. At 10,000 -
    // 30,000 = -20,000 the overrun is 5,000 + 20,000 = 25,000. With 0 days the average is left out
    // here, whereas the summary card shows "0원".
    const Case cases[] = {
        {"within", 100000, 0, 40000, 10, QStringLiteral("40%"), 0.4, false, QStringLiteral("100,000원"), none,
         QStringLiteral("60,000원"), QStringLiteral("4,000원")},
        {"budget plus carry-over is 0", 50000, -50000, 7000, 10, none, 1.0, true, QStringLiteral("0원"), QStringLiteral("7,000원"),
         none, QStringLiteral("700원")},
        {"budget plus carry-over below 0", 10000, -30000, 5000, 3, none, 1.0, true, QStringLiteral("-20,000원"),
         QStringLiteral("25,000원"), none, QStringLiteral("1,667원")},
        {"periodDays 0: no daily average", 100000, 0, 40000, 0, QStringLiteral("40%"), 0.4, false, QStringLiteral("100,000원"), none,
         QStringLiteral("60,000원"), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomBudgetStatusEntity status;
        status.budget.name = QStringLiteral("Travel");
        status.amount = c.amount;
        status.carryOver = c.carryOver;
        status.usedAmount = c.used;
        const auto data = buildCustomBudgetCardData(status, categories(7), inputs(false, c.days));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->usageText, c.usage);
        EXPECT_DOUBLE_EQ(data->usageRatio, c.ratio);
        EXPECT_EQ(data->isOverBudget, c.over);
        EXPECT_EQ(data->budgetText, c.budget);
        EXPECT_EQ(data->overText, c.overText);
        EXPECT_EQ(data->remainingText, c.remaining);
        EXPECT_EQ(data->dailyAverageText, c.average);
        // The status is given no emoji, so this is the icon used in its place.
        EXPECT_EQ(data->iconKey, "savings");
        EXPECT_EQ(data->categories.size(), 6);
        // A usable budget of exactly 0 does not count as negative.
        EXPECT_EQ(data->budgetNegative, c.amount + c.carryOver < 0);
    }
}

}  // namespace
}  // namespace quillet
