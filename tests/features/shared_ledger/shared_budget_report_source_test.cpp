/*
 * Checks what a group's budget report answers: the list of budget cycles, the monthly review, the
 * category budgets and the included categories. The tests write rows into the test backend through
 * the fixture's put helpers and read them back through a SharedBudgetReportSource, so the figures
 * pass through the real repositories. One test skips that path and calls sharedBudgetReportCycles
 * directly with a made-up history. A source keeps the expenses it has pulled, so rows must be
 * written before its first read of a cycle, or a fresh source taken afterwards. The last two tests
 * count requests to show what is kept and what a failure leaves behind.
 */
#include "shared_budget_report_test_env.h"

#include "features/shared_ledger/domain/shared_budget_report_figures.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class SharedBudgetReportSourceTest : public SharedBudgetReportTestBase {
protected:
    // Each call asks a new source, so expenses written between two calls show up in the second
    // list. A failed read is recorded with its message and gives an empty list.
    QList<BudgetCycle> cycles() {
        const Result<QList<BudgetCycle>> listed = await(freshSource()->listCycles(clock.now()));
        EXPECT_TRUE(listed.isSuccess()) << listed.message().toStdString();
        return listed.valueOr({});
    }
    // Reads through the `source` member, unlike cycles(), so what one review pulled stays there
    // for later reads in the same test. A failed read is recorded and a default entity is
    // returned.
    MonthlyReviewEntity review(const BudgetCycle& cycle) {
        const Result<MonthlyReviewEntity> read = await(source->getReview(cycle));
        EXPECT_TRUE(read.isSuccess()) << read.message().toStdString();
        return read.valueOr({});
    }
    // Cycle ends are inclusive: a cycle that gives way on 1 January 2025 ends on 31 December 2024
    // at 23:59:59.999.
    static QDateTime lastMillisecondBefore(const QDate& day) { return day.startOfDay().addMSecs(-1); }
};

TEST_F(SharedBudgetReportSourceTest, TheCycleListEndsWithTheCurrentCycleAndWalksBackToTheEarliestExpense) {
    const BudgetCycle april = monthCycle(2025, 4);
    // No expense at all, then one inside the current cycle: the current cycle alone.
    EXPECT_EQ(cycles(), QList<BudgetCycle>{april});
    putExpense(QStringLiteral("e-april"), at(2025, 4, 2), 1000);
    EXPECT_EQ(cycles(), QList<BudgetCycle>{april});

    // Twenty years back: the walk stops at the first day of this month 19 years back.
    putExpense(QStringLiteral("e-old"), at(2005, 3, 15), 1000);
    const QList<BudgetCycle> walked = cycles();
    // April 2006 to March 2025 is 19 * 12 = 228 months, and the current one makes 229. The expense
    // of March 2005 lies before that and does not lengthen the list.
    ASSERT_EQ(walked.size(), 229);
    EXPECT_EQ(walked.first(), monthCycle(2006, 4));
    EXPECT_EQ(walked.last(), april);
    // Neighbours touch without overlapping, so no expense can fall into a gap or be counted in two
    // cycles.
    for (int i = 1; i < walked.size(); ++i) ASSERT_EQ(walked[i - 1].end, walked[i].start.addMSecs(-1)) << i;
}

TEST(SharedBudgetReportCyclesTest, NeverMoreThan240Cycles) {
    // A start day flipping between 1 and 15 every month for 19 years cuts
    // two cycles a month: the walk stops at 240.
    const QDateTime now(QDate(2025, 4, 10), QTime(9, 0));
    QList<SharedBudgetSettingsRecord> history;
    // 228 rows, one on the 5th of each month from April 2006 to March 2025. Even indexes ask for
    // day 1 and odd ones for day 15, so the last row, index 227, leaves 15 in force.
    for (int month = 0; month < 19 * 12; ++month)
        history.append({QDateTime(QDate(2006, 4, 5).addMonths(month), QTime(9, 0)), month % 2 == 0 ? 1 : 15, false});
    SharedBudget current = SharedBudget::empty(QStringLiteral("g"));
    // The current settings decide the current cycle, so they repeat the last row. With day 15, 10
    // April 2025 falls into the cycle that began on 15 March.
    current.startDay = history.last().startDay;
    const QList<BudgetCycle> cycles =
        sharedBudgetReportCycles(history, current, QDateTime(QDate(2005, 1, 1), QTime(0, 0)), now);
    ASSERT_EQ(cycles.size(), 240);
    // The limit costs the oldest cycles, not the newest: the list still ends with the cycle that
    // holds now.
    EXPECT_TRUE(cycles.last().contains(now));
    for (int i = 1; i < cycles.size(); ++i) ASSERT_EQ(cycles[i - 1].end, cycles[i].start.addMSecs(-1)) << i;
}

TEST_F(SharedBudgetReportSourceTest, ACycleStartChangedLastMonthEndsTheOlderCycleWhereTheFirstNewOneBegins) {
    putRemoteHistory(QStringLiteral("h-day1"), 300000, QStringLiteral("2024-01-01T03:00:00Z"), 1);
    // The row is dated 10 March, yet the whole cycle around that date takes day 25. It therefore
    // begins on 25 February, before the change was made, and the February cycle of day 1 shrinks
    // to 24 days.
    putRemoteHistory(QStringLiteral("h-day25"), 300000, QStringLiteral("2025-03-10T03:00:00Z"), 25);
    putRemoteBudget(Json{{"start_day", 25}});
    // The earliest expense sets where the list begins: 5 December lies in the cycle that starts on
    // 1 December.
    putExpense(QStringLiteral("e-december"), at(2024, 12, 5), 1000);

    const QList<BudgetCycle> listed = cycles();
    const QList<std::tuple<QDate, QDateTime, int>> expected{
        {QDate(2024, 12, 1), lastMillisecondBefore(QDate(2025, 1, 1)), 1},
        {QDate(2025, 1, 1), lastMillisecondBefore(QDate(2025, 2, 1)), 1},
        {QDate(2025, 2, 1), lastMillisecondBefore(QDate(2025, 2, 25)), 1},  // cut by its successor
        {QDate(2025, 2, 25), lastMillisecondBefore(QDate(2025, 3, 25)), 25},
        {QDate(2025, 3, 25), lastMillisecondBefore(QDate(2025, 4, 25)), 25},
    };
    ASSERT_EQ(listed.size(), expected.size());
    for (int i = 0; i < listed.size(); ++i) {
        const auto& [start, end, startDay] = expected[i];
        EXPECT_EQ(listed[i].start, start.startOfDay()) << i;
        EXPECT_EQ(listed[i].end, end) << i;
        EXPECT_EQ(listed[i].startDay, startDay) << i;
    }
}

TEST_F(SharedBudgetReportSourceTest, TheCurrentSettingsDecideTheCurrentCycleAndALaterHistoryRowIsIgnored) {
    putRemoteHistory(QStringLiteral("h-day1"), 300000, QStringLiteral("2025-01-01T03:00:00Z"), 1);
    // Dated after the clock's time, so its day 15 must not show up in any cycle.
    putRemoteHistory(QStringLiteral("h-next-month"), 300000, QStringLiteral("2025-05-01T03:00:00Z"), 15);
    putRemoteBudget(Json{{"start_day", 10}});
    putExpense(QStringLiteral("e-feb"), at(2025, 2, 20), 1000);

    const QList<BudgetCycle> listed = cycles();
    ASSERT_FALSE(listed.isEmpty());
    // Day 10 from now on (the history lags behind the budget); day 1 before.
    EXPECT_EQ(listed.last(), BudgetCycleService::cycleContaining(clock.now(), 10));
    // Leaves out the last cycle, the only one that follows day 10.
    for (const BudgetCycle& cycle : listed.mid(0, listed.size() - 1)) EXPECT_EQ(cycle.startDay, 1) << cycle.toString().toStdString();
    // With start day 1, the expense of 20 February puts the first cycle on 1 February.
    EXPECT_EQ(listed.first().start, QDate(2025, 2, 1).startOfDay());
}

TEST_F(SharedBudgetReportSourceTest, APastCycleWithoutHistoryHasNoBudgetAndCountsEveryCategory) {
    // These settings describe the present only. No history row says what held in March, so neither
    // the food-only set nor the 300000 is applied to it.
    putIncludedCategories({QStringLiteral("c-food")});
    putRemoteBudget(Json{{"monthly_budget", 300000}});
    putExpense(QStringLiteral("e-food"), at(2025, 3, 3), 1000);
    putExpense(QStringLiteral("e-cafe"), at(2025, 3, 4), 2000, QStringLiteral("c-cafe"));

    const MonthlyReviewEntity march = review(monthCycle(2025, 3));
    EXPECT_EQ(march.year, 2025);
    EXPECT_EQ(march.month, 3);
    EXPECT_EQ(march.totalBudget, 0);
    EXPECT_EQ(march.totalSpent, 3000);
    // The 31 days of March less the two that have an expense.
    EXPECT_EQ(march.noSpendDays, 29);
    // No set at all means that no category is left out, which fits the 3000 above taking in
    // c-cafe.
    EXPECT_EQ(await(source->getIncludedCategoryIds(monthCycle(2025, 3))).value(), std::nullopt);
}

TEST_F(SharedBudgetReportSourceTest, TheIncludedSetBoundsTheTotalWhileTheBreakdownAndTheDaysCountEveryExpense) {
    putCategory(QStringLiteral("c-cafe"), QStringLiteral("Cafe"), QStringLiteral("local_cafe"));
    putIncludedCategories({QStringLiteral("c-food")});
    // The checks below need both the total and the included ids, so this second write has to leave
    // the field of the first in place.
    putRemoteBudget(Json{{"monthly_budget", 300000}});
    // The fractions show the rounding to whole amounts: 1000.4 is reported as 1000, and the 2999.5
    // below as 3000.
    putExpense(QStringLiteral("e-food"), at(2025, 4, 2), 1000.4);
    putExpense(QStringLiteral("e-cafe"), at(2025, 4, 3), 2999.5, QStringLiteral("c-cafe"));
    putExpense(QStringLiteral("e-gone"), at(2025, 4, 3), 500, QStringLiteral("c-gone"));
    putExpense(QStringLiteral("e-excluded"), at(2025, 4, 4), 9000, QStringLiteral("c-food"), /*excluded=*/true);

    const MonthlyReviewEntity april = review(monthCycle(2025, 4));
    EXPECT_EQ(april.totalBudget, 300000);
    // Only c-food is in the set, so c-cafe and c-gone stay out of the total. The excluded 9000
    // counts nowhere, although it belongs to c-food.
    EXPECT_EQ(april.totalSpent, 1000);
    // The 3rd has only expenses outside the set and still counts as a day with spending. The 4th
    // has only an excluded one and counts as a day without.
    EXPECT_EQ(april.noSpendDays, 8) << "ten days so far, spending on two";
    // Largest first, with shares of 3000 + 1000 + 500 = 4500 rather than of the total of 1000
    // above. No category row exists for c-gone, so its id stands in for the name and more_horiz
    // for the icon.
    const QList<CategorySpending> expected{
        {QStringLiteral("c-cafe"), QStringLiteral("Cafe"), QStringLiteral("local_cafe"), 3000, 3000.0 / 4500},
        {QStringLiteral("c-food"), QStringLiteral("Food"), QStringLiteral("restaurant"), 1000, 1000.0 / 4500},
        {QStringLiteral("c-gone"), QStringLiteral("c-gone"), QStringLiteral("more_horiz"), 500, 500.0 / 4500},
    };
    EXPECT_EQ(april.topCategories, expected);
    EXPECT_EQ(await(source->getIncludedCategoryIds(monthCycle(2025, 4))).value(), (QSet<QString>{QStringLiteral("c-food")}));
}

TEST_F(SharedBudgetReportSourceTest, NoSpendDaysCountTheCycleThroughToday) {
    clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    // Five expenses on four different days, since b and c share the 3rd: 10 days through today
    // less 4 leaves 6. The one on the 10th is at 08:00, an hour before the clock's time.
    for (const auto& [id, day] : std::initializer_list<std::pair<const char*, int>>{{"a", 1}, {"b", 3}, {"c", 3}, {"d", 7}, {"e", 10}})
        putExpense(QString::fromLatin1(id), at(2025, 3, day, 8), 100);
    // Neither this expense nor the next may change a figure: the 5th stays a no-spend day, and a
    // later date is outside both the days and the total, which is 5 * 100 = 500.
    putExpense(QStringLiteral("excluded"), at(2025, 3, 5), 100, QStringLiteral("c-food"), true);
    putExpense(QStringLiteral("tomorrow"), at(2025, 3, 11), 100);
    const BudgetCycle march = monthCycle(2025, 3);
    // Makes sure the cycle is longer than the days counted, so that 6 can only come from stopping
    // at today.
    ASSERT_EQ(march.totalDays(), 31);
    // The new variable hides the method of the same name even in its own initializer, so the call
    // needs this->.
    const MonthlyReviewEntity review = this->review(march);
    EXPECT_EQ(review.noSpendDays, 6);
    EXPECT_EQ(review.totalSpent, 500);
}

TEST_F(SharedBudgetReportSourceTest, CategoryBudgetsAndTheThreeLargestOverspends) {
    // One category with its budget, its spending and the expected outcome. The rate is a fraction
    // of the budget, 1.1 for 110 percent, and the remaining amount goes below zero when the budget
    // is overspent.
    struct Case {
        const char* id;
        std::optional<qint64> budget;
        double spent;
        qint64 wantRemaining;
        double wantRate;
    };
    const Case cases[] = {
        {"c-exact", 1000, 1000, 0, 1.0},        // spent equal to the budget is not over it
        {"c-over100", 1000, 1100, -100, 1.1},
        {"c-over400", 1000, 1400, -400, 1.4},
        {"c-over300", 1000, 1300, -300, 1.3},
        {"c-over200", 1000, 1200, -200, 1.2},
        {"c-zero", 0, 500, 0, 0.0},             // a budget of 0 is none
        {"c-none", std::nullopt, 700, 0, 0.0},
    };
    int order = 0;
    for (const Case& c : cases) {
        putCategory(QString::fromLatin1(c.id), QString::fromLatin1(c.id).mid(2), QStringLiteral("category"), c.budget, ++order);
        putExpense(QStringLiteral("e-") + QString::fromLatin1(c.id), at(2025, 4, 5), c.spent, QString::fromLatin1(c.id));
    }
    const BudgetCycle april = monthCycle(2025, 4);
    const Result<QList<CategoryBudgetEntity>> budgets = await(source->getCategoryBudgets(april));
    ASSERT_TRUE(budgets.isSuccess()) << budgets.message().toStdString();
    for (const Case& c : cases) {
        // Looked up by id, so the order of the list does not matter here.
        const auto found = std::find_if(budgets.value().begin(), budgets.value().end(),
                                        [&](const CategoryBudgetEntity& e) { return e.categoryId == QLatin1String(c.id); });
        ASSERT_NE(found, budgets.value().end()) << c.id;
        // The stored budget comes through unchanged, 0 as 0 and none as none. Only the remaining
        // amount and the rate treat the two alike.
        EXPECT_EQ(found->budgetAmount, c.budget) << c.id;
        EXPECT_EQ(found->usedAmount, qint64(c.spent)) << c.id;
        EXPECT_EQ(found->remaining, c.wantRemaining) << c.id;
        EXPECT_DOUBLE_EQ(found->usageRate, c.wantRate) << c.id;
    }
    QStringList over;
    for (const OverBudgetCategory& category : review(april).overBudgetCategories) over << category.categoryId;
    // Four categories are over their budget and three are kept, ranked by the amount over: 400,
    // 300, 200. Taking the first three by sort order would give 100, 400 and 300 instead.
    EXPECT_EQ(over, (QStringList{"c-over400", "c-over300", "c-over200"}));
}

TEST_F(SharedBudgetReportSourceTest, APastCycleTakesTheCategoryBudgetsInForceAtItsEnd) {
    putCategory(QStringLiteral("c-food"), QStringLiteral("Food"), QStringLiteral("restaurant"), 90000);
    backend().writeRow(QStringLiteral("sync_shared_category_budget_history"),
                       Json{{"group_id", toStd(group)}, {"cloud_id", "cbh-march"}, {"shared_category_id", "c-food"},
                            {"budget_amount", 50000}, {"created_at", "2025-03-05T03:00:00Z"}, {"deleted_at", nullptr}});
    // 60000 is over the 50000 that held at the end of March but under the category's present
    // 90000, so the -10000 and the one overspend both show which budget was taken.
    putExpense(QStringLiteral("e-march"), at(2025, 3, 20), 60000);
    const Result<QList<CategoryBudgetEntity>> march = await(source->getCategoryBudgets(monthCycle(2025, 3)));
    ASSERT_TRUE(march.isSuccess()) << march.message().toStdString();
    ASSERT_FALSE(march.value().isEmpty());
    EXPECT_EQ(march.value().first().budgetAmount, 50000);
    EXPECT_EQ(march.value().first().remaining, -10000);
    EXPECT_EQ(review(monthCycle(2025, 3)).overBudgetCategories.size(), 1);
}

TEST_F(SharedBudgetReportSourceTest, OneCycleIsPulledOnceByEveryReadAndAFailedPullIsTriedAgain) {
    putExpense(QStringLiteral("e1"), at(2025, 4, 2), 1000);
    const BudgetCycle april = monthCycle(2025, 4);
    // The review and the category budgets of one cycle.
    ASSERT_TRUE(await(source->getReview(april)).isSuccess());
    ASSERT_TRUE(await(source->getCategoryBudgets(april)).isSuccess());
    // The review pulled the expenses of April and the category budgets reused them.
    EXPECT_EQ(expensePulls(), 1);

    // Two concurrent reads of one range on a fresh source.
    source = freshSource();
    backend().requestLog().clear();
    // A QCoro task starts running when it is created, so both reads are under way before the first
    // await. The second has to join the pull the first one began.
    QCoro::Task<Result<MonthlyReviewEntity>> first = source->getReview(april);
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> second = source->getCategoryBudgets(april);
    EXPECT_TRUE(await(std::move(first)).isSuccess());
    EXPECT_TRUE(await(std::move(second)).isSuccess());
    EXPECT_EQ(expensePulls(), 1);

    // A failed pull reaches its caller and is not kept.
    source = freshSource();
    backend().requestLog().clear();
    // Refuses a single read, so the later pulls get through.
    failReads(kExpenses);
    const Result<QList<CategoryBudgetEntity>> failed = await(source->getCategoryBudgets(april));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_TRUE(failed.message().startsWith(QStringLiteral("Failed to load shared expenses: "))) << failed.message().toStdString();
    const Result<MonthlyReviewEntity> failedReview = await(source->getReview(monthCycle(2025, 3)));
    EXPECT_TRUE(failedReview.isSuccess()) << "another range: " << failedReview.message().toStdString();
    ASSERT_TRUE(await(source->getCategoryBudgets(april)).isSuccess());
    // The refused April pull, the March pull and the second April pull.
    EXPECT_EQ(expensePulls(), 3);
}

TEST_F(SharedBudgetReportSourceTest, ARepositoryFailureIsTheReadsFailureWithItsText) {
    failReads(kBudgets);
    const Result<QList<BudgetCycle>> listed = await(source->listCycles(clock.now()));
    ASSERT_TRUE(listed.isFailure());
    EXPECT_TRUE(listed.message().startsWith(QStringLiteral("Failed to load shared budget"))) << listed.message().toStdString();
    // The failed budget load was forgotten: the review reads it again.
    EXPECT_TRUE(await(source->getReview(monthCycle(2025, 4))).isSuccess());
    // One refused request and one answered. Had the source kept the failed load, the review would
    // have failed without asking again.
    EXPECT_EQ(requestsTo(kBudgets, "GET"), 2);
}

}  // namespace
}  // namespace quillet::test
