/*
 * Checks what the custom budget card and the rollover sheet put on screen. The card tests build
 * status values by hand and compare label texts, bar fraction and colour; the sheet tests feed
 * period histories through an overridden report source and wait for loading to settle. Widgets are
 * found by object name, so those names are part of what the tests rely on. Currency, language and
 * date are fixed by the fixture, because the expected texts depend on them.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/custom_budget_texts.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "features/budget/presentation/desktop/custom_budget_rollover_sheet.h"
#include "in_memory_ledger_stores.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "theme/app_colors.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace quillet {
namespace {

using test::processEventsUntil;

// The start on 1 April 2025 lies before the fixture's now, so such a budget has already begun
// unless a test moves the date.
CustomBudgetEntity budgetNamed(const QString& id) {
    CustomBudgetEntity budget;
    budget.id = id;
    budget.name = QStringLiteral("Allowance");
    budget.amount = 100000;
    budget.startDate = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    return budget;
}

// The amount is given without the carry-over; the card adds the two. The period ends on the last
// millisecond of 30 April, so that day still belongs to it.
CustomBudgetStatusEntity statusOf(qint64 amount, qint64 carryOver, qint64 used) {
    CustomBudgetStatusEntity status;
    status.budget = budgetNamed("b");
    status.periodStart = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    status.periodEnd = QDateTime(QDate(2025, 4, 30), QTime(23, 59, 59, 999));
    status.amount = amount;
    status.carryOver = carryOver;
    status.usedAmount = used;
    return status;
}

// Returns a marker for a missing label, which lets a test tell a label that was not created from
// one with empty text.
QString labelText(QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

class CustomBudgetCardTest : public ::testing::Test {
protected:
    // Styles the application object, so a QApplication must exist before the fixture is built.
    CustomBudgetCardTest() { AppTheme::apply(*qApp, false); }

    CurrencyFormatter won{CurrencyConfig::fromCode(QStringLiteral("KRW"))};
    test::ScopedLanguage korean{AppLanguage::Korean};
    // Noon on 15 April decides whether a budget without a period is still to come or has ended.
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
};

TEST_F(CustomBudgetCardTest, TheCardShowsRateColourRemainingAndCarryOver) {
    struct Case {
        const char* name;
        CustomBudgetStatusEntity status;
        QString amount;
        double fraction;
        QColor colour;
        QString remaining;
        QString carryOver;
    };
    const QColor red(0xF4, 0x43, 0x36), orange(0xFF, 0x98, 0x00);
    // Overspent: 100,000 - 20,000 = 80,000 available and 90,000 used, a rate of 1.125, so the bar
    // stops at 1.0 and the text gives the 10,000 excess. Zero spent of zero counts as an empty
    // bar, not as overspending. The orange case sits exactly at 0.8. A carry-over of 0 creates no
    // label, while a positive one gets an explicit plus sign.
    const Case cases[] = {
        {"overspent after a negative carry-over", statusOf(100000, -20000, 90000), "80,000원", 1.0, red, "10,000원 초과",
         "이월 -20,000원"},
        {"nothing at all", statusOf(0, 0, 0), "0원", 0.0, AppColors::primary, "0원 남았어요", "<none>"},
        {"spending without an amount: an infinite rate", statusOf(0, 0, 500), "0원", 1.0, red, "500원 초과", "<none>"},
        {"80 % used", statusOf(100000, 0, 80000), "100,000원", 0.8, orange, "20,000원 남았어요", "<none>"},
        {"a positive carry-over", statusOf(100000, 5000, 10000), "105,000원", 10000.0 / 105000, AppColors::primary,
         "95,000원 남았어요", "이월 +5,000원"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        CustomBudgetCard card(CustomBudgetListItem{budgetNamed("b"), c.status}, won, [&] { ++clicks; });
        EXPECT_EQ(labelText(card, "custom_budget_card_amount"), c.amount);
        EXPECT_EQ(labelText(card, "custom_budget_card_remaining"), c.remaining);
        EXPECT_EQ(labelText(card, "custom_budget_card_carry_over"), c.carryOver);
        EXPECT_EQ(labelText(card, "custom_budget_card_subtitle"), "4/1 ~ 4/30");
        auto* bar = card.findChild<BudgetProgressBar*>("custom_budget_card_bar");
        ASSERT_TRUE(bar);
        // The last fraction, 10,000 / 105,000, is not exact in binary, so the comparison allows a
        // tiny tolerance.
        EXPECT_NEAR(bar->fraction(), c.fraction, 1e-9);
        EXPECT_EQ(bar->colour(), c.colour);
    }
    // An infinite rate must still map to a colour. 0.79 lies just below the step to orange at 0.8.
    EXPECT_EQ(customBudgetProgressColour(INFINITY), red);
    EXPECT_EQ(customBudgetProgressColour(0.79), AppColors::primary);
}

TEST_F(CustomBudgetCardTest, ACardWithoutAPeriodSaysWhenItStartsOrThatItEnded) {
    CustomBudgetEntity later = budgetNamed("later");
    // 3 May is after the fixture's now, so the card announces the start. It shows the plain budget
    // amount and leaves out the bar and the remaining label, as there is no period to measure.
    later.startDate = QDateTime(QDate(2025, 5, 3), QTime(0, 0));
    CustomBudgetCard upcoming(CustomBudgetListItem{later, std::nullopt}, won, {});
    EXPECT_EQ(labelText(upcoming, "custom_budget_card_subtitle"), "5. 3. 시작 예정");
    EXPECT_EQ(labelText(upcoming, "custom_budget_card_amount"), "100,000원");
    EXPECT_FALSE(upcoming.findChild<QWidget*>("custom_budget_card_bar"));
    EXPECT_EQ(labelText(upcoming, "custom_budget_card_remaining"), "<none>");
    EXPECT_EQ(customBudgetCardSubtitle({later, std::nullopt}, clock.now(), AppLanguage::English), "Starts 5/3");
    // This budget began on 1 April and has no current period, so it counts as ended.
    EXPECT_EQ(customBudgetCardSubtitle({budgetNamed("x"), std::nullopt}, clock.now(), AppLanguage::Japanese), "終了");
}

TEST_F(CustomBudgetCardTest, RangesCarryYearsOnlyAcrossAYear) {
    struct Case {
        QDate start, end;
        AppLanguage language;
        QString want;
    };
    // A range that crosses a month but not a year, such as 21 January to 20 February, stays short.
    // Across New Year both ends carry their year, placed first in Korean and Japanese and last in
    // English.
    const Case cases[] = {
        {{2025, 3, 1}, {2025, 3, 31}, AppLanguage::English, "3/1 ~ 3/31"},
        {{2025, 1, 21}, {2025, 2, 20}, AppLanguage::Japanese, "1/21 ~ 2/20"},
        {{2024, 12, 28}, {2025, 1, 27}, AppLanguage::Korean, "2024년 12/28 ~ 2025년 1/27"},
        {{2024, 12, 28}, {2025, 1, 27}, AppLanguage::Japanese, "2024年 12/28 ~ 2025年 1/27"},
        {{2024, 12, 21}, {2025, 1, 20}, AppLanguage::English, "12/21/2024 ~ 1/20/2025"},
    };
    for (const Case& c : cases) EXPECT_EQ(customBudgetRangeText(c.start, c.end, c.language), c.want);
}

TEST_F(CustomBudgetCardTest, TheRolloverSheetListsTheNewestPeriodFirstOnASharedLedger) {
    auto source = std::make_shared<test::InMemoryBudgetReportSource>();
    // Stored oldest first, and each carry-over feeds the next period: January leaves 100,000 -
    // 80,000 = 20,000, February has 120,000 and overspends by 30,000, and March has 70,000 and
    // uses it up.
    source->histories["b"] = {
        test::rolloverEntry({2025, 1, 1}, {2025, 1, 31}, 100000, 80000, 0, 20000),
        test::rolloverEntry({2025, 2, 1}, {2025, 2, 28}, 100000, 150000, 20000, -30000),
        test::rolloverEntry({2025, 3, 1}, {2025, 3, 31}, 100000, 70000, -30000, 0),
    };
    ProviderContainer container{
        {currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
         sharedBudgetReportSourceFactoryProvider.overrideWithValue(
             [source](Ref&, const QString&) -> std::shared_ptr<BudgetReportSource> { return source; })}};
    test::RecordedAnalytics analytics;
    QWidget host;
    // The returned task stays open as long as the sheet does, so it is kept here and awaited after
    // reject closes the sheet.
    auto presenting = CustomBudgetRolloverSheet::present(&host, container, "b", "budget_report", LedgerRef::shared("g"));
    auto* sheet = host.findChild<CustomBudgetRolloverSheet*>();
    ASSERT_TRUE(sheet);
    // The history is loaded asynchronously, so the rows can be read only once the sheet has
    // settled.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->isSettled(); }));
    ASSERT_EQ(analytics.count("custom_budget_rollover_viewed"), 1);
    EXPECT_EQ(analytics.named("custom_budget_rollover_viewed")[0]["source"], "budget_report");

    // Looks for the label inside one row, since the rows share their label names. A missing row
    // gives a different marker from a missing label.
    auto rowText = [&](int index, const char* part) {
        QWidget* row = sheet->findChild<QWidget*>(QStringLiteral("custom_budget_rollover_row_%1").arg(index));
        return row ? labelText(*row, part) : QStringLiteral("<no row>");
    };
    EXPECT_EQ(rowText(0, "rollover_range"), "3/1 ~ 3/31");
    EXPECT_EQ(rowText(0, "rollover_budget"), "예산 70,000원 · 사용 70,000원");
    // A carry-out of 0 is put into words instead of being shown as an amount.
    EXPECT_EQ(rowText(0, "rollover_carry_out"), "이월 안 함");
    EXPECT_EQ(rowText(1, "rollover_budget"), "예산 120,000원 · 사용 150,000원");
    EXPECT_EQ(rowText(1, "rollover_carry_out"), "-30,000원");
    EXPECT_EQ(rowText(2, "rollover_carry_out"), "+20,000원");
    sheet->reject();
    test::awaitTask(std::move(presenting));

    // A negative period budget keeps its minus; a failed read shows the error text.
    EXPECT_EQ(rolloverBudgetLine(test::rolloverEntry({2025, 4, 1}, {2025, 4, 30}, 10000, 0, -30000, 0), won, AppLanguage::English),
              "Budget -20,000원 · Spent 0원");
    source->fail("getCustomRolloverHistory", "offline");
    CustomBudgetRolloverSheet failing(container, "b", LedgerRef::shared("g"));
    ASSERT_TRUE(processEventsUntil([&] { return failing.isSettled(); }));
    EXPECT_EQ(labelText(failing, "custom_budget_rollover_error"), "오류");
    source->clear();
    // With the failure lifted, an id that has no history shows the empty text, which is distinct
    // from the error text.
    CustomBudgetRolloverSheet empty(container, "other", LedgerRef::shared("g"));
    ASSERT_TRUE(processEventsUntil([&] { return empty.isSettled(); }));
    EXPECT_EQ(labelText(empty, "custom_budget_rollover_empty"), "아직 완료된 주기가 없어요");
}

}  // namespace
}  // namespace quillet
