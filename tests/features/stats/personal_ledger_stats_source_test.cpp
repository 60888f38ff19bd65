/*
 * Checks the source that feeds personal statistics from the expense and income repositories: which
 * rows a date range takes in, how sums are split over buckets, and what spans and names it
 * reports. The income repository is optional, and without it the income questions are answered
 * with empty successes. Each case writes rows through the fixture and then awaits the source's
 * coroutines. Category names alone come from a static cache, which has to be filled before and
 * cleared after. The suite repeats for each zone in kStatsZones.
 */
#include "stats_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_repository_impl.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "services/category_service.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <tuple>

namespace quillet::test {
namespace {

class PersonalLedgerStatsSourceTest : public StatsLedgerTest {
protected:
    // Every call builds fresh repositories over the same stored rows, so a source made before or
    // after the inserts sees the same data.
    PersonalLedgerStatsSource withIncomes() {
        return PersonalLedgerStatsSource(std::make_shared<ExpenseRepositoryImpl>(), std::make_shared<IncomeRepositoryImpl>());
    }
};

TEST_P(PersonalLedgerStatsSourceTest, WithoutIncomeStoresItReportsNoIncomesAndNeverFails) {
    // An income is stored on purpose: the empty answers below then come from the absent repository
    // and not from an empty table.
    addIncome(QStringLiteral("i1"), 5000, at(2025, 4, 1, 9));
    PersonalLedgerStatsSource source(std::make_shared<ExpenseRepositoryImpl>());
    // Whole Results are compared, so a failure would not pass for an empty list.
    EXPECT_EQ(awaitTask(source.getAllIncomes()), (Result<QList<Income>>(Success<QList<Income>>{{}})));
    EXPECT_EQ(awaitTask(source.getIncomesByDateRange(at(2025, 4, 1), at(2025, 4, 30))),
              (Result<QList<Income>>(Success<QList<Income>>{{}})));
    EXPECT_EQ(awaitTask(source.hasAnyIncome()), (Result<bool>(Success<bool>{false})));
    EXPECT_EQ(awaitTask(source.getIncomeDateRange()),
              (Result<std::optional<LedgerDateSpan>>(Success<std::optional<LedgerDateSpan>>{std::nullopt})));
    EXPECT_EQ(awaitTask(source.getIncomeCategories()),
              (Result<QList<IncomeCategory>>(Success<QList<IncomeCategory>>{{}})));
}

TEST_P(PersonalLedgerStatsSourceTest, ExpenseReadsCoverWholeDaysAndBucketsCountEachExpenseOnce) {
    addExpense(1000, at(2025, 4, 10, 23, 59, 59, 500));
    addExpense(700, at(2025, 4, 11, 0, 0));
    PersonalLedgerStatsSource source = withIncomes();
    // An end at 23:59:59.000 still holds the last second's fractions.
    const Result<QList<Expense>> day = awaitTask(source.getExpensesByDateRange(at(2025, 4, 10), at(2025, 4, 10, 23, 59, 59)));
    ASSERT_TRUE(day.isSuccess());
    ASSERT_EQ(day.value().size(), 1);
    EXPECT_EQ(day.value().first().amount, 1000);
    // Any moment of a day selects all of it: asking at 15:00 finds the expense made at midnight.
    EXPECT_EQ(awaitTask(source.getExpensesByDate(at(2025, 4, 11, 15))).value().size(), 1);

    // Overlapping buckets: the 7th lies in both and counts in the earlier one.
    addExpense(5000.4, at(2025, 4, 7, 12), false, QStringLiteral("food"));
    addExpense(2000, at(2025, 4, 7, 13), false, QStringLiteral("cafe"));
    addExpense(9000, at(2025, 4, 7, 14), true, QStringLiteral("food"));  // outside the budget
    addExpense(300, at(2025, 4, 12, 9), false, QStringLiteral("food"));
    // Bucket 0 covers the 1st to the 7th and bucket 1 the 5th to the 15th. Bucket 1 gets 1000 +
    // 700 + 300 = 2000 for food from the 10th, 11th and 12th, and nothing from the 7th, which
    // bucket 0 has already taken.
    const QList<ExpenseDateBucket> buckets{{at(2025, 4, 1), at(2025, 4, 7, 23, 59, 59, 999)},
                                           {at(2025, 4, 5), at(2025, 4, 15, 23, 59, 59, 999)}};
    const Result<QList<CategoryBucketSum>> sums = awaitTask(source.getCategorySumsByBuckets(buckets));
    ASSERT_TRUE(sums.isSuccess());
    QList<CategoryBucketSum> got = sums.value();
    // Sorting by bucket and then category keeps the check independent of the order in which the
    // source returns its sums.
    std::sort(got.begin(), got.end(), [](const CategoryBucketSum& a, const CategoryBucketSum& b) {
        return std::tie(a.bucketIndex, a.categoryId) < std::tie(b.bucketIndex, b.categoryId);
    });
    // The food sum of 5000.4 appears as 5000, and the 9000 outside the budget is in neither
    // bucket.
    EXPECT_EQ(got, (QList<CategoryBucketSum>{{2000, 0, "cafe"}, {5000, 0, "food"}, {2000, 1, "food"}}));
    EXPECT_TRUE(awaitTask(source.getCategorySumsByBuckets({})).value().isEmpty());

    // The span gives the exact times of the first and last expense, not the bounds of their days.
    const std::optional<LedgerDateSpan> span = awaitTask(source.getExpenseDateRange()).value();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->minDate, at(2025, 4, 7, 12));
    EXPECT_EQ(span->maxDate, at(2025, 4, 12, 9));
}

TEST_P(PersonalLedgerStatsSourceTest, TheIncomeSpanRunsFromTheEarliestToTheLatestIncome) {
    PersonalLedgerStatsSource source = withIncomes();
    // An empty store is a success holding no span, so value() can be called and the optional
    // inside it is false.
    EXPECT_FALSE(awaitTask(source.getIncomeDateRange()).value());
    addIncome(QStringLiteral("only"), 3000000, at(2025, 2, 25, 9, 30));
    EXPECT_EQ(awaitTask(source.getIncomeDateRange()).value(), (LedgerDateSpan{at(2025, 2, 25, 9, 30), at(2025, 2, 25, 9, 30)}));
    // These widen the span at both ends. The early one also lies outside the range read at the end
    // of the case, which leaves two of the three incomes.
    addIncome(QStringLiteral("early"), 100, at(2023, 11, 5, 8));
    addIncome(QStringLiteral("late"), 200, at(2025, 4, 16, 8));
    // The initialiser names the later date first and the earlier one second.
    EXPECT_EQ(awaitTask(source.getIncomeDateRange()).value(), (LedgerDateSpan{at(2025, 4, 16, 8), at(2023, 11, 5, 8)}));
    EXPECT_EQ(awaitTask(source.getAllIncomes()).value().size(), 3);
    // Both ends included to the millisecond.
    EXPECT_EQ(awaitTask(source.getIncomesByDateRange(at(2025, 2, 25, 9, 30), at(2025, 4, 16, 8))).value().size(), 2);
}

TEST_P(PersonalLedgerStatsSourceTest, CategoryNamesComeFromTheCategoryCache) {
    // The entry "other" is needed as well, because an id the cache does not hold, such as "gone",
    // takes its name.
    CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                   Category{.id = "other", .name = "기타", .emoji = "more_horiz"}});
    PersonalLedgerStatsSource source = withIncomes();
    EXPECT_EQ(source.categoryName(QStringLiteral("food")), QStringLiteral("식비"));
    EXPECT_EQ(source.categoryName(QStringLiteral("gone")), QStringLiteral("기타"));
    EXPECT_EQ(source.categoryEmoji(QStringLiteral("food")), QStringLiteral("restaurant"));
    // The EXPECT checks above do not end the test when they fail, so this still runs and later
    // cases do not inherit the two categories.
    CategoryService::resetCacheForTesting();
}

INSTANTIATE_TEST_SUITE_P(Zones, PersonalLedgerStatsSourceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
