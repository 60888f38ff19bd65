/*
 * Tests the ledger summary card from its numbers to its clicks. Props are first turned into
 * figures, the rows and metric tiles with their texts and colours, and the figures are then laid
 * out for a given width; both steps are plain function calls that need no widget. The last test
 * builds the real card and clicks the rectangles its layout reports. Korean and won are the
 * fixture's defaults.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/widgets/ledger_summary_card.h"
#include "support/scoped_language.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class LedgerSummaryCardTest : public ::testing::Test {
protected:
    // Leaves the excluded total at 0 and the actions unset, so a case that needs more changes the
    // returned copy.
    LedgerSummaryCardProps props(qint64 income, qint64 expense, int days = 30, int noSpend = 0, bool anyIncome = false) const {
        LedgerSummaryCardProps p;
        p.summary = PeriodLedgerSummary{.incomeTotal = income, .expenseTotal = expense, .excludedTotal = 0, .noSpendDays = noSpend};
        p.periodDays = days;
        p.hasAnyIncome = anyIncome;
        return p;
    }
    LedgerSummaryFigures figures(const LedgerSummaryCardProps& p) const { return ledgerSummaryFigures(p, *won); }

    ScopedLanguage korean{AppLanguage::Korean};
    std::shared_ptr<const CurrencyFormatter> won =
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")));
};

TEST_F(LedgerSummaryCardTest, WithoutAnyIncomeOneExpenseRowInTheLargeStyle) {
    // No income now, no income ever and not the income page: with all three absent the expense
    // stands alone and unsigned.
    const LedgerSummaryFigures lone = figures(props(0, 123400));
    ASSERT_EQ(lone.rows.size(), 1);
    EXPECT_EQ(lone.rows.first().kind, LedgerAmountRowKind::expense);
    EXPECT_EQ(lone.rows.first().value, won->format(123400));  // no sign
    const LedgerSummaryCardLayout layout = layoutLedgerSummaryCard(lone, 480);
    EXPECT_EQ(layout.valueBasePx, 22);
    EXPECT_FALSE(layout.dividerY);
}

TEST_F(LedgerSummaryCardTest, ShownIncomeGivesSignedRowsAndANetRowAfterADivider) {
    struct Case {
        const char* name;
        LedgerSummaryCardProps p;
        QString net;
        QColor colour;
    };
    // Income is 0 and no income was ever recorded; the mode alone brings the three rows.
    LedgerSummaryCardProps incomePage = props(0, 5000);
    incomePage.incomeMode = true;
    // Net is income less expense: 9,000 - 5,000 gives +4,000. A net of zero counts on the positive
    // side, with a plus sign and the colour of a gain.
    const Case cases[] = {
        {"income in the period", props(9000, 5000), QStringLiteral("+") + won->format(4000), QColor(0x22, 0xC5, 0x5E)},
        {"an income ever, none now", props(0, 5000, 30, 0, true), QStringLiteral("-") + won->format(5000), QColor(0xEF, 0x44, 0x44)},
        {"the income page", incomePage, QStringLiteral("-") + won->format(5000), QColor(0xEF, 0x44, 0x44)},
        {"net zero", props(5000, 5000), QStringLiteral("+") + won->format(0), QColor(0x22, 0xC5, 0x5E)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerSummaryFigures f = figures(c.p);
        ASSERT_EQ(f.rows.size(), 3);
        EXPECT_EQ(f.rows.at(0).value, QStringLiteral("+") + won->format(c.p.summary.incomeTotal));
        EXPECT_EQ(f.rows.at(1).value, QStringLiteral("-") + won->format(c.p.summary.expenseTotal));
        EXPECT_EQ(f.rows.at(2).value, c.net);
        EXPECT_EQ(f.rows.at(2).color, c.colour);
        EXPECT_TRUE(f.rows.at(2).bold);
        const LedgerSummaryCardLayout layout = layoutLedgerSummaryCard(f, 480);
        EXPECT_EQ(layout.valueBasePx, 16);
        // Asserted before it is dereferenced, as the divider is optional.
        ASSERT_TRUE(layout.dividerY);
        EXPECT_GT(*layout.dividerY, layout.rows.at(1).area.bottom());
        EXPECT_LT(*layout.dividerY, layout.rows.at(2).area.top());
    }
}

TEST_F(LedgerSummaryCardTest, MetricsFollowThePeriodAndTheNoSpendDays) {
    const LedgerSummaryFigures month = figures(props(0, 90001, 30, 4));
    ASSERT_EQ(month.metrics.size(), 3);
    EXPECT_EQ(month.metrics.at(0).value, won->format(3000));  // 90,001 / 30, rounded
    EXPECT_EQ(month.metrics.at(1).value, QStringLiteral("30일"));
    EXPECT_EQ(month.metrics.at(2).value, QStringLiteral("4일"));

    // Zero days leaves nothing to divide by: the average and period tiles drop out and the 2
    // no-spend days stay.
    const LedgerSummaryFigures noDays = figures(props(0, 5000, 0, 2));
    ASSERT_EQ(noDays.metrics.size(), 1);
    EXPECT_EQ(noDays.metrics.first().label, QStringLiteral("무지출 일수"));
    EXPECT_FALSE(noDays.shownAverage);

    // No metrics at all: no grid and no gap above it.
    const LedgerSummaryFigures none = figures(props(0, 5000, 0, 0));
    EXPECT_TRUE(none.metrics.isEmpty());
    const LedgerSummaryCardLayout bare = layoutLedgerSummaryCard(none, 480);
    EXPECT_TRUE(bare.tiles.isEmpty());
    EXPECT_DOUBLE_EQ(bare.shareLink.top(), bare.rows.last().area.bottom());

    // Overrides the fixture's Korean for the rest of the test. The period's unit stays plural at
    // 1.
    ScopedLanguage english(AppLanguage::English);
    const LedgerSummaryFigures oneDay = figures(props(0, 5000, 1, 1));
    EXPECT_EQ(oneDay.metrics.at(1).value, QStringLiteral("1 days"));
    EXPECT_EQ(oneDay.metrics.at(2).value, QStringLiteral("1d"));
}

TEST_F(LedgerSummaryCardTest, TilesMoveToTwoColumnsAndTextsShrinkToTheirFloors) {
    const LedgerSummaryFigures three = figures(props(0, 987654321, 30, 4));
    const LedgerSummaryCardLayout wide = layoutLedgerSummaryCard(three, 3000);
    EXPECT_EQ(wide.columns, 3);
    EXPECT_DOUBLE_EQ(wide.valueScale, 1.0);  // never enlarged
    EXPECT_DOUBLE_EQ(wide.tileScale, 1.0);

    const LedgerSummaryCardLayout narrow = layoutLedgerSummaryCard(three, 280);
    // 280 leaves 208 of inner width: two tiles of (208 - 10) / 2 = 99 share the first row and the
    // third takes all 208.
    const double W = 280 - 32 - 40;
    ASSERT_EQ(narrow.columns, 2);
    ASSERT_EQ(narrow.tiles.size(), 3);
    EXPECT_DOUBLE_EQ(narrow.tiles.at(0).area.width(), (W - 10) / 2);
    EXPECT_DOUBLE_EQ(narrow.tiles.at(1).area.top(), narrow.tiles.at(0).area.top());
    EXPECT_DOUBLE_EQ(narrow.tiles.at(2).area.width(), W);  // alone across the row
    EXPECT_DOUBLE_EQ(narrow.tiles.at(2).area.top(), narrow.tiles.at(0).area.bottom() + 10);
    EXPECT_EQ(narrow.tiles.at(2).key, QStringLiteral("ledger-metric-2"));

    // Narrow, with some room left: the floors. (With no room at all the
    // rule gives up and keeps the size.)
    const LedgerSummaryCardLayout tiny = layoutLedgerSummaryCard(three, 170);
    EXPECT_DOUBLE_EQ(tiny.valueScale, 0.4);
    EXPECT_DOUBLE_EQ(tiny.tileScale, 0.5);

    struct Fit {
        double available, needed, minimum, expected;
    };
    // With nothing needed or no room the scale is 1, and ample room is capped at 1. Otherwise 97
    // of 100 gives 0.97 x 0.97 = 0.9409, a little under the plain ratio; 10 of 100 falls below the
    // minimum and yields it.
    const Fit fits[] = {{100, 0, 0.4, 1}, {0, 50, 0.4, 1}, {200, 100, 0.4, 1}, {97, 100, 0.4, 0.9409}, {10, 100, 0.4, 0.4}, {10, 100, 0.5, 0.5}};
    for (const Fit& f : fits) EXPECT_NEAR(ledgerFitScale(f.available, f.needed, f.minimum), f.expected, 1e-9);
}

TEST_F(LedgerSummaryCardTest, RowsAndLinksCallTheirActions) {
    // Declared ahead of the card, whose actions write to it by reference.
    QStringList taps;
    LedgerSummaryCardProps p = props(9000, 5000);
    p.onIncomeTap = [&] { taps << "income"; };
    p.onExpenseTap = [&] { taps << "expense"; };
    p.onNetTap = [&] { taps << "net"; };
    p.onShareTap = [&] { taps << "share"; };
    p.onBudgetReportTap = [&] { taps << "report"; };
    LedgerSummaryCard card(won, p);
    // The height follows from the width, and the layout asked for below is then the one the clicks
    // are tested against.
    card.resize(480, card.heightForWidth(480));
    card.show();
    const LedgerSummaryCardLayout layout = card.currentLayout();
    for (const auto& row : layout.rows) QTest::mouseClick(&card, Qt::LeftButton, {}, row.area.center().toPoint());
    QTest::mouseClick(&card, Qt::LeftButton, {}, layout.shareLink.center().toPoint());
    QTest::mouseClick(&card, Qt::LeftButton, {}, layout.budgetLink.center().toPoint());
    EXPECT_EQ(taps, (QStringList{"income", "expense", "net", "share", "report"}));
}

}  // namespace
}  // namespace quillet::test
