/*
 * Checks the object that feeds budget reports, by filling a test database with budgets, settings
 * and expenses and reading the figures back through a provider container. The fixture builds a
 * fresh container over temporary preferences and a category notifier that starts with no list, and
 * the tests ask the container for the source of a ledger. The personal source answers from the
 * database at each call, so rows added after it was built show up in its next answer. A shared
 * ledger's source is replaced after a change and reports its budgets as unavailable.
 */
#include "features/budget/presentation/budget_report_source_provider.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/data/personal_budget_report_source.h"
#include "features/budget/presentation/custom_budget_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"
#include "services/category_service.h"
#include "support/temp_dir.h"

#include "budget_test_env.h"

namespace quillet {
namespace {

using test::at;
using test::awaitTask;

class BudgetReportSourceTest : public test::BudgetDatabaseTest {
protected:
    // The base set-up must run first because the budget row at the end goes through its database.
    // That row starts its cycles on day 1, so they match calendar months in these tests.
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        CategoryService::resetCacheForTesting();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        // Categories that have not loaded yet until a test hands them a list.
        categories = std::make_shared<CategoriesNotifier>();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences), categoriesProvider.overrideWithValue(categories)});
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (500000, 1, '2024-01-01T00:00:00.000')"));
    }
    // The container is dropped while the base fixture's environment still stands. The category
    // cache outlives a test, so it is cleared here as well as in SetUp, or names from one test
    // could turn up in the next.
    void TearDown() override {
        container.reset();
        CategoryService::resetCacheForTesting();
        BudgetDatabaseTest::TearDown();
    }
    // Asks the container anew at each call, so comparing two results shows whether the provider
    // kept its source or built another.
    std::shared_ptr<BudgetReportSource> sourceOf(const LedgerRef& ledger) {
        return awaitTask(container->future(budgetReportSourceProvider(ledger)));
    }
    void addSettings(const QString& id, const QString& categories, const QString& effectiveFrom, const QString& createdAt) {
        db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, included_category_ids, effective_from, created_at) "
                                   "VALUES (?, ?, ?, ?)"),
                    {id, categories, effectiveFrom, createdAt});
    }

    // Declared first so that it is destroyed last, after the members that use prefs.json inside
    // it.
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<CategoriesNotifier> categories;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(BudgetReportSourceTest, ACycleCountsTheCategoriesInForceAtItsStart) {
    QObject screen;
    // The subscription stays alive to the end of the test, so the identity check there is made
    // while something still listens to the provider.
    auto subscription = container->listen(budgetReportSourceProvider(LedgerRef::personal()), &screen, [](const auto&) {});
    const std::shared_ptr<BudgetReportSource> source = sourceOf(LedgerRef::personal());
    const BudgetCycle april{at(2025, 4, 1, 0), test::lastMoment({2025, 4, 30})};
    // With no settings row there is no category filter at all, which is an empty optional and not
    // an empty set.
    EXPECT_FALSE(awaitTask(source->getIncludedCategoryIds(april)).value());

    addSettings("s1", "[\"food\"]", "2025-03-01T00:00:00.000", "2025-03-01T00:00:00.000");
    // Changed in the middle of April: April still counts food alone.
    addSettings("s2", "[\"food\",\"cafe\"]", "2025-04-10T00:00:00.000", "2025-04-10T00:00:00.000");
    EXPECT_EQ(awaitTask(source->getIncludedCategoryIds(april)).value(), QSet<QString>{"food"});
    // The change of 10 April is in force when May starts, so May is the first cycle to count cafe.
    const BudgetCycle may{at(2025, 5, 1, 0), test::lastMoment({2025, 5, 31})};
    EXPECT_EQ(awaitTask(source->getIncludedCategoryIds(may)).value(), (QSet<QString>{"food", "cafe"}));

    // Each expense tests one rule. Of these six, only this one counts towards April's total, and
    // its fraction is dropped: 12000.4 becomes 12000.
    addExpense(12000.4, at(2025, 4, 5));
    addExpense(3000, at(2025, 4, 6), QStringLiteral("cafe"));  // outside April's filter
    addExpense(7000, at(2025, 4, 7), QStringLiteral("food"), /*excluded=*/true);
    addExpense(500, at(2025, 4, 8), QStringLiteral("food"), false, /*deleted=*/true);
    addExpense(9999, at(2025, 4, 20));  // after today
    // One hour before the cycle starts, so it belongs to March.
    addExpense(4000, at(2025, 3, 31, 23));
    // The two category budgets lie on either side of the spending: cafe spends 3000 of 2000, food
    // 12000 of 20000.
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 2000 WHERE id = 'cafe'"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 20000 WHERE id = 'food'"));
    const MonthlyReviewEntity review = awaitTask(source->getReview(april)).value();
    EXPECT_EQ(review.year, 2025);
    EXPECT_EQ(review.month, 4);
    // The cycle's budget and what counts against it up to today, as the home sums them.
    EXPECT_EQ(review.totalBudget, 500000);
    EXPECT_EQ(review.totalSpent, 12000);
    // Every category with spending, most first, whatever the filter.
    ASSERT_EQ(review.topCategories.size(), 2);
    EXPECT_EQ(review.topCategories[0].categoryId, "food");
    EXPECT_EQ(review.topCategories[0].emoji, "restaurant");  // named from the category cache
    EXPECT_EQ(review.topCategories[0].amount, 12000);
    // The share is taken of the spending in all listed categories, not of the filtered total:
    // 12000 / (12000 + 3000) = 0.8.
    EXPECT_DOUBLE_EQ(review.topCategories[0].percentage, 0.8);
    EXPECT_EQ(review.topCategories[1].categoryId, "cafe");
    EXPECT_EQ(review.topCategories[1].amount, 3000);
    // 12000 of 500000 is 2.4 percent, shown without decimals.
    EXPECT_EQ(review.usageRateText(), "2%");
    EXPECT_EQ(review.savedAmount(), 488000);
    EXPECT_EQ(review.overSpentAmount(), 0);
    // April 1 to 15, today, less the 5th and the 6th; the excluded 7th and the deleted 8th spent nothing.
    EXPECT_EQ(review.noSpendDays, 13);
    // The cafe went over its own budget, whatever the main budget counts.
    ASSERT_EQ(review.overBudgetCategories.size(), 1);
    EXPECT_EQ(review.overBudgetCategories[0].categoryId, "cafe");
    EXPECT_EQ(review.overBudgetCategories[0].spent, 3000);
    EXPECT_EQ(review.overBudgetCategories[0].budget, 2000);
    EXPECT_FALSE(awaitTask(source->listCycles(at(2025, 4, 15))).value().isEmpty());
    EXPECT_TRUE(awaitTask(source->getCategoryBudgets(april)).isSuccess());

    // The personal source reads current data and is not rebuilt after a change.
    notifyExpenseDataChanged(*container);
    // This compares pointers, so a new source with the same contents would fail.
    EXPECT_EQ(sourceOf(LedgerRef::personal()), source);
}

TEST_F(BudgetReportSourceTest, CategoriesAreTheLoadedOnesAndEmptyWhileLoading) {
    QObject screen;
    auto subscription = container->listen(budgetReportSourceProvider(LedgerRef::personal()), &screen, [](const auto&) {});
    const std::shared_ptr<BudgetReportSource> source = sourceOf(LedgerRef::personal());
    // A list that has not loaded is a success with no entries, not a failure.
    EXPECT_TRUE(awaitTask(source->getCategories()).value().isEmpty());
    categories->updateCategories({Category{.id = "food", .name = "Food", .emoji = "restaurant"}});
    const QList<Category> loaded = awaitTask(source->getCategories()).value();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].name, "Food");

    // Only the category callback is supplied, as getCategories needs none of the other four here.
    // What the callback throws must come back as a failed result with a prefix, not escape from
    // the call.
    PersonalBudgetReportSource throwing(nullptr, nullptr, nullptr, nullptr,
                                              []() -> QList<Category> { throw Error(QStringLiteral("disk gone")); });
    EXPECT_EQ(awaitTask(throwing.getCategories()).message(),
              "Failed to load categories: disk gone");
}

TEST_F(BudgetReportSourceTest, CustomBudgetsPassThroughUnchanged) {
    QObject screen;
    auto subscription = container->listen(budgetReportSourceProvider(LedgerRef::personal()), &screen, [](const auto&) {});
    const std::shared_ptr<BudgetReportSource> source = sourceOf(LedgerRef::personal());
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("b");
    budget.amount = 100000;
    budget.rolloverEnabled = true;
    budget.startDate = at(2025, 3, 1, 0);
    // The budget is created through the service in the same container, so the source has to find
    // it without being told.
    const VoidResult created = container->read(customBudgetServiceProvider)->createBudget(budget);
    ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    addExpense(60000, at(2025, 3, 5));
    addExpense(1000, at(2025, 4, 5));

    EXPECT_EQ(awaitTask(source->getCustomBudgets()).value().size(), 1);
    // Without a time the service's now (15 April) is used.
    const CustomBudgetStatusEntity status = *awaitTask(source->getCustomStatus("b", std::nullopt)).value();
    EXPECT_EQ(status.periodStart, at(2025, 4, 1, 0));
    // March used 60000 of 100000, and with rollover on, the remaining 40000 moves into April.
    EXPECT_EQ(status.carryOver, 40000);
    EXPECT_EQ(awaitTask(source->getCustomStatus("b", at(2025, 3, 20))).value()->usedAmount, 60000);
    // March is the one finished period by 15 April, hence a single entry.
    EXPECT_EQ(awaitTask(source->getCustomRolloverHistory("b")).value().size(), 1);
    const CustomBudgetPeriodSpending spending =
        awaitTask(source->getPeriodSpending({}, at(2025, 4, 1, 0), test::lastMoment({2025, 4, 30}))).value();
    ASSERT_EQ(spending.categorySpends.size(), 1);
    // The range is April alone, so the 60000 spent in March stays out.
    EXPECT_EQ(spending.categorySpends[0].amount, 1000);
}

TEST_F(BudgetReportSourceTest, ASharedSourceIsBuiltAgainAfterEveryChange) {
    QObject screen;
    const LedgerRef group = LedgerRef::shared(QStringLiteral("g1"));
    auto subscription = container->listen(budgetReportSourceProvider(group), &screen, [](const auto&) {});
    const std::shared_ptr<BudgetReportSource> first = sourceOf(group);
    notifyExpenseDataChanged(*container);
    const std::shared_ptr<BudgetReportSource> second = sourceOf(group);
    // The first source is still held here, so a rebuilt one cannot be given the same address and
    // look unchanged.
    EXPECT_NE(first, second);
    EXPECT_EQ(awaitTask(second->getCustomBudgets()).message(), "Shared ledger budget reports are not available");
}

}  // namespace
}  // namespace quillet
