/*
 * Writes expenses and budgets into a ledger database, runs the category analysis on it and
 * compares periods, totals, shares and budget usage with values worked out by hand. The fixture
 * loads the category service first, because the personal service is built around its instance.
 * `startLedger` then sets up the rows of one case, and `personalService` puts repositories, source
 * and budget service together over the same database. The later tests build the service without
 * budgets, or take it from the providers. The suite runs once per time zone, as the periods are
 * cut at local midnights.
 */
#include "stats_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/domain/category_analysis_service.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/qt_printers.h"
#include "support/scratch_preferences.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace quillet::test {
namespace {

// A budget to set on an existing category row; `category` is the row's id.
struct Budgeted {
    const char* category;
    qint64 amount;
};

// What one item of an analysis should show.
struct WantItem {
    const char* category;
    qint64 amount;
    // Compared as the text shown, so the rounding to whole percents is tested along with the
    // share.
    const char* percentage;
    const char* budgetUsage;  // "-" without budget information
};

// Adds a loaded category service to the ledger fixture, and helpers that build the service and
// refill the tables.
class CategoryAnalysisServiceTest : public StatsLedgerTest {
protected:
    void SetUp() override {
        StatsLedgerTest::SetUp();
        // The category service is held statically and would carry over from one test to the next.
        // It is dropped after the base set-up and loaded again, and the load is awaited because
        // `personalService` takes `instance()` without waiting.
        CategoryService::resetCacheForTesting();
        awaitTask(CategoryService::getInstance());
    }
    void TearDown() override {
        // Undone in the reverse order of `SetUp`: the cached service goes before the base fixture
        // is torn down.
        CategoryService::resetCacheForTesting();
        StatsLedgerTest::TearDown();
    }
    // The personal service as the application builds it, over this file.
    std::shared_ptr<CategoryAnalysisService> personalService() {
        // One expense repository serves both the source and the budget service, and one budget
        // repository serves both the analysis and the budget service, so the items and their usage
        // come from the same rows.
        auto expenses = std::make_shared<ExpenseRepositoryImpl>();
        auto budgets = std::make_shared<BudgetRepositoryImpl>();
        return std::make_shared<CategoryAnalysisService>(
            std::make_shared<PersonalLedgerStatsSource>(expenses), budgets,
            std::make_shared<CategoryBudgetService>(budgets, expenses, CategoryService::instance()));
    }
    // Brings the ledger to exactly the rows of one case. It may be called repeatedly in a test, so
    // it clears before it fills.
    void startLedger(std::optional<int> budgetStartDay, const std::vector<Spend>& spends, const std::vector<Budgeted>& budgeted) {
        db->execute(QStringLiteral("DELETE FROM expenses"));
        db->execute(QStringLiteral("DELETE FROM budgets"));
        // Category budgets sit on the category rows, which stay, so they are set back to NULL
        // instead of deleted. Otherwise the budget of one case would give the next one a usage
        // where "-" is expected.
        db->execute(QStringLiteral("UPDATE categories SET budget_amount = NULL"));
        // Without a value no budget row is written at all, which is a case of its own: the cycle
        // then runs from the 1st.
        if (budgetStartDay)
            db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (500000, ?, ?)"),
                        {*budgetStartDay, QStringLiteral("2024-01-01T00:00:00.000")});
        addSpends(spends);
        for (const Budgeted& budget : budgeted)
            db->execute(QStringLiteral("UPDATE categories SET budget_amount = ? WHERE id = ?"),
                        {budget.amount, QString::fromLatin1(budget.category)});
    }
};

// In the table an expense without a category belongs to food. One case traced: 10000, 8000, 7900
// and 100 add up to 26000, so the shares are 38.46, 30.77, 30.38 and 0.38 percent, shown as 38%,
// 31%, 30% and 0%. The usage is held against each category's own budget instead: 7900 of 10000 is
// 79%, and a budget of 0 shows "-".
TEST_P(CategoryAnalysisServiceTest, AnalysesTheResolvedPeriodCategoryByCategory) {
    // Ends on the last whole second, while the periods resolved from a budget cycle end at
    // 23:59:59.999. A custom range has to come back unchanged, so the two ends differ in the cases
    // below.
    const StatsDateRange april{at(2025, 4, 1), at(2025, 4, 30, 23, 59, 59)};
    struct Case {
        const char* name;
        QDateTime now;
        std::optional<int> budgetStartDay;  // none: no budget row
        std::vector<Spend> spends;
        std::vector<Budgeted> budgeted;
        stats::PeriodFilter filter;
        bool excludeBudgetExcluded;
        QDateTime wantStart;
        QDateTime wantEnd;
        qint64 wantTotal;
        std::vector<WantItem> wantItems;
    };
    // The middle of April: with a cycle from the 25th this day lies in the one begun on 25 March,
    // with a cycle from the 1st in April itself.
    const QDateTime mid = at(2025, 4, 16, 14, 30);
    const std::vector<Case> cases = {
        {"an empty period", mid, std::nullopt, {}, {}, stats::PeriodFilter::custom, false, april.start, april.end, 0, {}},
        {"each expense rounded before it is added", mid, std::nullopt,
         {{1000.5, at(2025, 4, 3, 9)}, {999.4, at(2025, 4, 9, 9)}}, {}, stats::PeriodFilter::custom, false, april.start,
         april.end, 2000, {{"food", 2000, "100%", "-"}}},
        {"a total of 0", mid, std::nullopt, {{0, at(2025, 4, 3)}}, {}, stats::PeriodFilter::custom, false, april.start,
         april.end, 0, {{"food", 0, "0%", "-"}}},
        {"the largest first, a tie in first-met order", mid, std::nullopt,
         {{500, at(2025, 4, 10), "cafe"}, {300, at(2025, 4, 9), "transport"}, {300, at(2025, 4, 8), "shopping"},
          {900, at(2025, 4, 2), "food"}},
         {}, stats::PeriodFilter::custom, false, april.start, april.end, 2000,
         // Read newest first: transport (the 9th) is met before shopping (the 8th).
         {{"food", 900, "45%", "-"}, {"cafe", 500, "25%", "-"}, {"transport", 300, "15%", "-"}, {"shopping", 300, "15%", "-"}}},
        {"budget-excluded expenses kept", mid, std::nullopt,
         {{1000, at(2025, 4, 3)}, {5000, at(2025, 4, 4), "food", true}}, {}, stats::PeriodFilter::custom, false, april.start,
         april.end, 6000, {{"food", 6000, "100%", "-"}}},
        {"budget-excluded expenses left out", mid, std::nullopt,
         {{1000, at(2025, 4, 3)}, {5000, at(2025, 4, 4), "food", true}}, {}, stats::PeriodFilter::custom, true, april.start,
         april.end, 1000, {{"food", 1000, "100%", "-"}}},
        {"a cycle from the 25th: that cycle, no budget information", mid, 25,
         {{8000, at(2025, 3, 25, 0)}, {2000, at(2025, 4, 24, 23)}, {700, at(2025, 4, 25)}}, {{"food", 10000}},
         stats::PeriodFilter::thisMonth, false, at(2025, 3, 25), at(2025, 4, 24, 23, 59, 59, 999), 10000,
         {{"food", 10000, "100%", "-"}}},
        {"cycles from the 1st: usage of each budget", mid, 1,
         {{7900, at(2025, 4, 2), "food"}, {8000, at(2025, 4, 3), "cafe"}, {10000, at(2025, 4, 4), "transport"},
          {100, at(2025, 4, 5), "shopping"}},
         {{"food", 10000}, {"cafe", 10000}, {"transport", 10000}, {"shopping", 0}}, stats::PeriodFilter::thisMonth, false,
         at(2025, 4, 1), at(2025, 4, 30, 23, 59, 59, 999), 26000,
         {{"transport", 10000, "38%", "100%"}, {"cafe", 8000, "31%", "80%"}, {"food", 7900, "30%", "79%"},
          {"shopping", 100, "0%", "-"}}},
        // The usage counts budget-counted spending only, a later day of the
        // month included, while the analysis counts every expense.
        {"usage without budget-excluded expenses, later days included", mid, 1,
         {{4000, at(2025, 4, 2), "food"}, {5000, at(2025, 4, 3), "food", true}, {2000, at(2025, 4, 28), "food"}},
         {{"food", 10000}}, stats::PeriodFilter::thisMonth, false, at(2025, 4, 1), at(2025, 4, 30, 23, 59, 59, 999), 11000,
         {{"food", 11000, "100%", "60%"}}},
        {"last month on January 10: the cycle holding December 15", at(2025, 1, 10, 9), 20,
         {{4000, at(2024, 11, 20, 0)}, {1000, at(2024, 12, 20)}}, {}, stats::PeriodFilter::lastMonth, false,
         at(2024, 11, 20), at(2024, 12, 19, 23, 59, 59, 999), 4000, {{"food", 4000, "100%", "-"}}},
        {"without a budget row: the cycle from the 1st", mid, std::nullopt,
         {{300, at(2025, 3, 31, 23)}, {200, at(2025, 4, 30, 23)}}, {}, stats::PeriodFilter::thisMonth, false, april.start,
         at(2025, 4, 30, 23, 59, 59, 999), 200, {{"food", 200, "100%", "-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the analysis runs, because "this month" and "last month" are resolved from
        // the clock.
        clock.setNow(c.now);
        startLedger(c.budgetStartDay, c.spends, c.budgeted);
        // A range goes along with the custom filter alone; the other filters have to find their
        // period from the clock and the start day.
        const std::optional<StatsDateRange> custom =
            c.filter == stats::PeriodFilter::custom ? std::optional<StatsDateRange>(april) : std::nullopt;
        const Result<CategoryAnalysisEntity> analysis =
            awaitTask(personalService()->getAnalysis(custom, c.filter, c.excludeBudgetExcluded));
        ASSERT_TRUE(analysis.isSuccess()) << analysis.message().toStdString();
        EXPECT_EQ(iso(analysis.value().startDate), iso(c.wantStart));
        EXPECT_EQ(iso(analysis.value().endDate), iso(c.wantEnd));
        EXPECT_EQ(analysis.value().totalAmount, c.wantTotal);
        // Must hold before the loop, which reads the result by the positions of the wanted items.
        // The whole analysis is printed when it fails.
        ASSERT_EQ(analysis.value().categories.size(), qsizetype(c.wantItems.size())) << analysis.value().toString().toStdString();
        for (size_t i = 0; i < c.wantItems.size(); ++i) {
            // Compared position by position, so the order of the items is tested too.
            const CategoryAnalysisItem& item = analysis.value().categories[qsizetype(i)];
            EXPECT_EQ(item.categoryId, c.wantItems[i].category);
            EXPECT_EQ(item.amount, c.wantItems[i].amount) << item.categoryId.toStdString();
            EXPECT_EQ(item.percentageText(), c.wantItems[i].percentage) << item.categoryId.toStdString();
            EXPECT_EQ(item.budgetUsageRateText(), c.wantItems[i].budgetUsage) << item.categoryId.toStdString();
        }
    }
}

// A week inside one month is held against the month's budgets: their usage
// counts the whole month, while the items count the week.
TEST_P(CategoryAnalysisServiceTest, AWeekOfAMonthShowsTheUsageOfTheWholeMonth) {
    clock.setNow(at(2025, 4, 16, 14, 30));
    // The 2000 of the 8th lies in the week and the 6000 of the 20th outside it. The item shows
    // 2000, but the usage is (2000 + 6000) / 10000 = 80%.
    startLedger(1, {{2000, at(2025, 4, 8), "food"}, {6000, at(2025, 4, 20), "food"}}, {{"food", 10000}});
    const StatsDateRange week{at(2025, 4, 7), at(2025, 4, 13, 23, 59, 59, 999)};
    const Result<CategoryAnalysisEntity> analysis =
        awaitTask(personalService()->getAnalysis(week, stats::PeriodFilter::custom));
    ASSERT_TRUE(analysis.isSuccess()) << analysis.message().toStdString();
    ASSERT_EQ(analysis.value().categories.size(), 1);
    EXPECT_EQ(analysis.value().categories.first().amount, 2000);
    EXPECT_EQ(analysis.value().categories.first().budgetUsageRateText(), "80%");
}

// A pure check of the item's rules, without the ledger. Warning and over exclude each other: a
// rate of 1.0 is over and no longer a warning.
TEST_P(CategoryAnalysisServiceTest, ItemsWarnFromEightyPercentAndAreOverFromTheWholeBudget) {
    struct Case {
        std::optional<qint64> budget;
        std::optional<double> rate;
        bool warning;
        bool over;
        const char* text;
    };
    // The flags go by the rate itself, not by its text: 0.999 is shown as 100% but still warns.
    // Without a rate, or with a budget that is missing or 0, neither flag is set and the text is
    // "-".
    const Case cases[] = {
        {10000, 0.79, false, false, "79%"}, {10000, 0.8, true, false, "80%"}, {10000, 0.999, true, false, "100%"},
        {10000, 1.0, false, true, "100%"},  {10000, 1.5, false, true, "150%"}, {0, 1.5, false, false, "-"},
        {std::nullopt, 0.9, false, false, "-"}, {10000, std::nullopt, false, false, "-"},
    };
    for (const Case& c : cases) {
        const CategoryAnalysisItem item{.categoryId = "food", .budgetAmount = c.budget, .budgetUsageRate = c.rate};
        SCOPED_TRACE(item.toString().toStdString());
        EXPECT_EQ(item.isWarning(), c.warning);
        EXPECT_EQ(item.isOverBudget(), c.over);
        EXPECT_EQ(item.budgetUsageRateText(), c.text);
    }
}

TEST_P(CategoryAnalysisServiceTest, TheDailyTrendHasEveryDayOfTheRange) {
    // Exactly at the start of the range, so it counts; 1200.5 is rounded to 1201.
    addExpense(1200.5, at(2025, 4, 1, 0, 0));
    addExpense(300, at(2025, 4, 3, 12), /*excluded=*/true);  // counted: the trend is the category's whole spending
    // The last millisecond of the 3rd still belongs to that day, which makes 300 + 400 = 700.
    addExpense(400, at(2025, 4, 3, 23, 59, 59, 999));
    addExpense(9999, at(2025, 4, 3, 12), false, QStringLiteral("cafe"));
    addExpense(700, at(2025, 4, 8, 0));  // the day after
    const StatsDateRange week{at(2025, 4, 1), at(2025, 4, 7, 23, 59, 59, 999)};
    const Result<QList<DailyAmount>> trend = awaitTask(personalService()->getCategoryDailyTrend(QStringLiteral("food"), week));
    ASSERT_TRUE(trend.isSuccess()) << trend.message().toStdString();
    QList<DailyAmount> want;
    // Days without spending are wanted as well, with an amount of 0, so the trend has seven
    // entries in date order.
    for (int day = 1; day <= 7; ++day) want.append({at(2025, 4, day), day == 1 ? 1201 : day == 3 ? 700 : 0});
    EXPECT_EQ(trend.value(), want);
}

// A shared ledger's service: no budgets, so calendar ranges ending at their last second.
TEST_P(CategoryAnalysisServiceTest, WithoutBudgetsTheCalendarRangesApplyAndACustomPeriodNeedsARange) {
    // Half a second after the end the analysis reports for the month, and still counted: the last
    // second of a range is taken in whole.
    addExpense(300, at(2025, 4, 30, 23, 59, 59, 500));
    // Given a source alone, the service has neither a budget repository nor a budget service to
    // take a start day from.
    CategoryAnalysisService service(std::make_shared<PersonalLedgerStatsSource>(std::make_shared<ExpenseRepositoryImpl>()));
    const Result<CategoryAnalysisEntity> month = awaitTask(service.getAnalysis(std::nullopt, stats::PeriodFilter::thisMonth));
    ASSERT_TRUE(month.isSuccess());
    EXPECT_EQ(iso(month.value().endDate), iso(at(2025, 4, 30, 23, 59, 59)));
    EXPECT_EQ(month.value().totalAmount, 300);
    // The missing range comes back as a failed result whose message carries the analysis prefix,
    // so a caller has no exception to catch.
    const Result<CategoryAnalysisEntity> custom = awaitTask(service.getAnalysis(std::nullopt, stats::PeriodFilter::custom));
    ASSERT_TRUE(custom.isFailure());
    EXPECT_EQ(custom.message(), "카테고리 분석에 실패했습니다: customRange is required for PeriodFilter.custom");
}

// Checks which service the provider gives for a ledger: the personal ledger gets the very instance
// of the personal provider, a group gets another one whose source fails.
TEST_P(CategoryAnalysisServiceTest, ALedgerGetsThePersonalServiceOrOneOverItsOwnSource) {
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (500000, 1, '2024-01-01T00:00:00.000')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 10000 WHERE id = 'food'"));
    addExpense(8000, at(2025, 4, 2));
    ProviderContainer container{std::vector<Override>{sharedPreferencesProvider.overrideWithValue(scratchPreferences())}};
    // Declared after the container, so it is destroyed before it.
    QObject watcher;
    // The subscription is kept in a local, so the provider has a listener while its future is
    // awaited; the callback has nothing to do.
    auto personal = container.listen(ledgerCategoryAnalysisServiceProvider(LedgerRef::personal()), &watcher, [](const auto&) {});
    const std::shared_ptr<CategoryAnalysisService> service =
        awaitTask(container.future(ledgerCategoryAnalysisServiceProvider(LedgerRef::personal())));
    // Compares the shared pointers, so it has to be the same object, not merely an equal one.
    EXPECT_EQ(service, awaitTask(container.future(categoryAnalysisServiceFutureProvider)));
    // The personal service carries budgets.
    const Result<CategoryAnalysisEntity> month = awaitTask(service->getAnalysis(std::nullopt, stats::PeriodFilter::thisMonth));
    ASSERT_TRUE(month.isSuccess()) << month.message().toStdString();
    ASSERT_EQ(month.value().categories.size(), 1);
    // 8000 of 10000 is 0.8, the lowest rate that warns. A service without budgets would have no
    // rate and fail here.
    EXPECT_TRUE(month.value().categories[0].isWarning());

    const LedgerRef group{QStringLiteral("g1")};
    auto shared = container.listen(ledgerCategoryAnalysisServiceProvider(group), &watcher, [](const auto&) {});
    const std::shared_ptr<CategoryAnalysisService> sharedService = awaitTask(container.future(ledgerCategoryAnalysisServiceProvider(group)));
    const Result<CategoryAnalysisEntity> failed = awaitTask(sharedService->getAnalysis(std::nullopt, stats::PeriodFilter::thisWeek));
    ASSERT_TRUE(failed.isFailure());
    // The message arrives without the analysis prefix that the missing custom range gets.
    EXPECT_EQ(failed.message(), "Shared ledgers are not available on this desktop yet");
}

// Runs the whole suite once for each zone, those tests included that don't depend on one.
INSTANTIATE_TEST_SUITE_P(Zones, CategoryAnalysisServiceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
