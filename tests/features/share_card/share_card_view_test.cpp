/*
 * Checks what a share card view draws by reading back its keyed pieces, their texts, colours,
 * scales and rectangles, and in one test by comparing rendered images. Most cards start as ledger
 * figures that go through a domain builder into ShareCard::of and then into ShareCardView, where
 * textsOf collects the texts stored under one key. The last test fills the card data by hand so
 * that it can choose overlong texts. The fixture holds the language at English, so the expected
 * words are English unless a call names another language.
 */
#include "core/currency/currency_formatter.h"
#include "features/share_card/domain/share_card_data.h"
#include "features/share_card/presentation/share_card_texts.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The formatter is a function-local static because ShareCardInputs is given its address. It
// therefore outlives the cards and views built from those inputs.
const CurrencyFormatter& viewWon() {
    static const CurrencyFormatter formatter(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    return formatter;
}

// Items differ in their number and name ("Food 0", "Food 1" and so on) but share the same amount
// and the same 0.15, so a test can count them without depending on their values.
QList<CategoryAnalysisItem> viewCategories(int count) {
    QList<CategoryAnalysisItem> items;
    for (int i = 0; i < count; ++i)
        items << CategoryAnalysisItem{QString::number(i), QStringLiteral("Food %1").arg(i), QStringLiteral("restaurant"), 100, 0.15};
    return items;
}

// The builder's result is dereferenced unchecked, so the inputs must be ones for which it returns
// data. The default of six categories equals the largest count expected below, so a smaller count
// comes from the card's form and not from a short list.
ShareCard summaryCard(PeriodLedgerSummary summary, bool hide, int categoryCount = 6) {
    return ShareCard::of(*buildPeriodSummaryCardData(summary, viewCategories(categoryCount),
                                                     ShareCardInputs{hide, 10, true, QStringLiteral("3/1 ~ 3/10"), &viewWon()}));
}

QStringList textsOf(const ShareCardView& view, const QString& key) {
    QStringList texts;
    for (const ShareCardPiece& piece : view.piecesWithKey(key)) texts << piece.text;
    return texts;
}

class ShareCardViewTest : public ::testing::Test {
protected:
    // As a fixture member, this is constructed before the test body runs and destroyed after it,
    // which covers the building of the data as well as the view.
    test::ScopedLanguage english{AppLanguage::English};
};

TEST_F(ShareCardViewTest, TheSameCardRendersTheSameWhateverTheWindowAndTextScale) {
    const ShareCard card = summaryCard({50000, 32000, 0, 3}, false);
    for (const ShareCardRatio ratio : {ShareCardRatio::square, ShareCardRatio::story}) {
        QWidget small;
        small.resize(200, 150);
        // The view lives on the stack but has a parent. It must be declared after that parent so
        // that it is destroyed first and detaches itself; in the opposite order the parent would
        // try to delete it.
        ShareCardView first(card, ratio, &small);
        small.show();
        const QImage before = first.grab().toImage();

        const QFont appFont = QApplication::font();
        QFont larger = appFont;
        // The doubled application font is in force while the second view is both constructed and
        // grabbed, so a size taken from the application font at either moment would make the
        // images differ.
        larger.setPointSizeF(appFont.pointSizeF() * 2);
        QApplication::setFont(larger);
        QWidget big;
        big.resize(1400, 1000);
        ShareCardView second(card, ratio, &big);
        big.show();
        const QImage after = second.grab().toImage();
        // Put back before the next ratio runs; otherwise the story card's first image would
        // already be taken with the larger font.
        QApplication::setFont(appFont);

        EXPECT_EQ(before.size(), ShareCardView::cardSize(ratio));
        EXPECT_EQ(before, after);
    }
}

TEST_F(ShareCardViewTest, ThePeriodSummaryPicksAHeadlineOrRowsAndItsCategoryCount) {
    // The summary's first two numbers are income and expense and its last is the count of no-spend
    // days: 50000 and 32000 give the net row +18,000, and a last value of 3 gives the headline "3
    // days".
    struct Case {
        const char* name;
        PeriodLedgerSummary summary;
        bool hide;
        ShareCardRatio ratio;
        QStringList headline;
        QStringList rows;
        int categories;
        int chips;
    };
    // The expected chips fit a base of two, one more when there are no-spend days and one fewer
    // when amounts are hidden: income with 2 days gives 3, hidden with 3 days gives 2, hidden with
    // none gives 1. For the same summary, the story ratio has room for three more categories than
    // the square one.
    const Case cases[] = {
        {"no income: expense headline", {0, 32000, 0, 0}, false, ShareCardRatio::square, {"32,000원"}, {}, 3, 2},
        {"no income, story", {0, 32000, 0, 0}, false, ShareCardRatio::story, {"32,000원"}, {}, 6, 2},
        {"income: three rows", {50000, 32000, 0, 2}, false, ShareCardRatio::square, {}, {"32,000원", "50,000원", "+18,000원"}, 2, 3},
        {"income, story", {50000, 32000, 0, 2}, false, ShareCardRatio::story, {}, {"32,000원", "50,000원", "+18,000원"}, 5, 3},
        {"hidden with no-spend days", {50000, 32000, 0, 3}, true, ShareCardRatio::square, {"3 days"}, {}, 3, 2},
        {"hidden without no-spend days", {50000, 32000, 0, 0}, true, ShareCardRatio::square, {}, {}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShareCardView view(summaryCard(c.summary, c.hide), c.ratio);
        EXPECT_EQ(textsOf(view, "headline-value"), c.headline);
        // Joining the three lists fixes the order as expense, income, net, whatever order the view
        // keeps its pieces in. A card without rows yields an empty list.
        EXPECT_EQ(textsOf(view, "row-value:expense") + textsOf(view, "row-value:income") + textsOf(view, "row-value:net"), c.rows);
        EXPECT_EQ(view.piecesWithKey("category-name").size(), c.categories);
        EXPECT_EQ(view.piecesWithKey("chip").size(), c.chips);
        EXPECT_EQ(textsOf(view, "title"), QStringList{"Spending Log"});
        // The body may be scaled down to fit the card but is not enlarged to fill it.
        EXPECT_LE(view.bodyFitScale(), 1.0);
    }
    const ShareCardView hidden(summaryCard({50000, 32000, 0, 3}, true), ShareCardRatio::square);
    EXPECT_EQ(hidden.piecesWithKey("headline-value")[0].colour, QColor(0xFF00B4B4));
    const ShareCardView even(summaryCard({32000, 32000, 0, 0}, false), ShareCardRatio::square);
    // Equal income and expense net to zero, which is written with a plus sign. This is an ASSERT
    // because the next line indexes the first piece.
    ASSERT_EQ(textsOf(even, "row-value:net"), QStringList{"+0원"});
    EXPECT_EQ(even.piecesWithKey("row-value:net")[0].colour, QColor(0xFF22C55E));
}

TEST_F(ShareCardViewTest, ReviewAndCustomBudgetForms) {
    MonthlyReviewEntity review;
    // No total budget is set yet, so there is nothing to measure the spending against: the card is
    // a plain log without figure, pill or bar.
    review.totalSpent = 120000;
    const ShareCardInputs shown{false, 10, false, QStringLiteral("3/1 ~ 3/31"), &viewWon()};
    const ShareCardView log(ShareCard::of(*buildBudgetReviewCardData(review, shown)), ShareCardRatio::square);
    EXPECT_EQ(textsOf(log, "title"), QStringList{"Spending Log"});
    EXPECT_TRUE(log.piecesWithKey("figure").isEmpty());
    EXPECT_TRUE(log.piecesWithKey("pill").isEmpty());
    EXPECT_TRUE(log.piecesWithKey("usage-bar").isEmpty());

    // The same review with a budget takes the other form: 120000 spent of 100000 gives 120%.
    review.totalBudget = 100000;
    const ShareCardView wrapUp(ShareCard::of(*buildBudgetReviewCardData(review, shown)), ShareCardRatio::square);
    EXPECT_EQ(textsOf(wrapUp, "title"), QStringList{"Budget Wrap-up"});
    EXPECT_EQ(textsOf(wrapUp, "figure"), QStringList{"120%"});
    EXPECT_EQ(textsOf(wrapUp, "pill-text"), QStringList{"Over budget"});

    CustomBudgetStatusEntity status;
    status.budget.name = QStringLiteral("Travel");
    // A zero budget with 9000 used has no percentage to show. The figure then carries the words
    // "Over budget" itself, without a separate pill, and the bar is expected full at 1.0.
    status.amount = 0;
    status.usedAmount = 9000;
    const ShareCardInputs hidden{true, 10, true, QStringLiteral("3/1 ~ 3/31"), &viewWon()};
    const ShareCardView over(ShareCard::of(*buildCustomBudgetCardData(status, {}, hidden)), ShareCardRatio::story);
    const QList<ShareCardPiece> figure = over.piecesWithKey("figure");
    ASSERT_EQ(figure.size(), 1);
    EXPECT_EQ(figure[0].text, "Over budget");
    EXPECT_EQ(figure[0].font.pixelSize(), 22);
    EXPECT_TRUE(over.piecesWithKey("pill").isEmpty());
    const QList<ShareCardPiece> bar = over.piecesWithKey("usage-bar");
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar[0].value, 1.0);
    EXPECT_EQ(bar[0].colour, QColor(0xFFEF4444));
    EXPECT_EQ(textsOf(over, "title"), QStringList{"Travel"});
    EXPECT_EQ(textsOf(over, "badge-text"), QStringList{"In progress"});
}

TEST_F(ShareCardViewTest, NoSpendHeroAndDayCounts) {
    // Only a count of exactly one is singular; 0 and 21 both take "days".
    EXPECT_EQ(ShareCardTexts::days(1), "1 day");
    EXPECT_EQ(ShareCardTexts::days(0), "0 days");
    EXPECT_EQ(ShareCardTexts::days(21), "21 days");
    EXPECT_EQ(ShareCardTexts::noSpendOutOf(1), "of 1 day");
    EXPECT_EQ(ShareCardTexts::noSpendOutOf(30), "of 30 days");
    // A language passed in picks its own wording even while the fixture holds English.
    EXPECT_EQ(ShareCardTexts::days(3, AppLanguage::Korean), "3일");
    EXPECT_EQ(ShareCardTexts::noSpendOutOf(30, AppLanguage::Japanese), "30日中");

    const ShareCardView view(ShareCard::of(NoSpendCardData{QStringLiteral("3/1 ~ 3/1"), false, 1, 1}), ShareCardRatio::square);
    EXPECT_TRUE(view.hasHero());
    EXPECT_EQ(textsOf(view, "hero-count"), QStringList{"1 day"});
    EXPECT_EQ(textsOf(view, "hero-total"), QStringList{"of 1 day"});
    EXPECT_EQ(textsOf(view, "title"), QStringList{"No-Spend Challenge"});
    EXPECT_TRUE(view.piecesWithKey("chip").isEmpty());
}

TEST_F(ShareCardViewTest, LongFiguresShrinkAndNamesEndInAnEllipsis) {
    PeriodSummaryCardData data;
    data.periodLabel = QStringLiteral("2025/12/1 ~ 2026/1/31, a very long period label that cannot fit on one line at all");
    data.expenseText = QStringLiteral("999,999,999,999,999,999원");
    data.incomeText = QStringLiteral("888,888,888,888,888,888원");
    data.netText = QStringLiteral("-111,111,111,111,111,111원");
    // December and January have 31 days each, which makes 62. The amounts agree too: the net is
    // the income less the expense.
    data.periodDays = 62;
    data.categories << ShareCardCategory{QStringLiteral("Groceries and household supplies"), QStringLiteral("restaurant"),
                                         QStringLiteral("100%"), 1.0};
    const ShareCardView view(ShareCard::of(data), ShareCardRatio::square);
    const QList<ShareCardPiece> value = view.piecesWithKey("row-value:expense");
    ASSERT_EQ(value.size(), 1);
    // A long amount is scaled down and must still end within the card's right limit, whereas names
    // and period labels are cut and end in the single character U+2026.
    EXPECT_LT(value[0].textScale, 1.0);
    EXPECT_LE(value[0].rect.right(), 336.5);
    EXPECT_TRUE(textsOf(view, "category-name")[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(textsOf(view, "period-label")[0].endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace quillet
