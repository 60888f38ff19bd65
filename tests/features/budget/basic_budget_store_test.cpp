/*
 * Runs the personal budget store against a test database and checks both what it writes to the
 * tables and what it reads back. A test sets the clock where dates matter, saves through the store
 * or directly through the repository, then compares the raw rows with a freshly loaded snapshot.
 * The clock decides which cycle a save belongs to, and with it the date its settings row takes
 * effect. The repository is shared by the store, the category budget service and the tests, so
 * they work on the same data.
 */
#include "features/budget/data/personal_basic_budget_store.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "services/category_service.h"

#include "budget_test_env.h"

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using test::at;
using test::awaitTask;

class BasicBudgetStoreTest : public test::BudgetDatabaseTest {
protected:
    // The base setup comes first, as the objects built here work on its database. The category
    // cache is shared by the whole process and is emptied before the service is handed out, so
    // categories of an earlier test are not seen.
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        CategoryService::resetCacheForTesting();
        repository = std::make_shared<BudgetRepositoryImpl>();
        auto categoryBudgets = std::make_shared<CategoryBudgetService>(repository, std::make_shared<ExpenseRepositoryImpl>(),
                                                                       CategoryService::instance());
        store = std::make_unique<PersonalBasicBudgetStore>(repository, categoryBudgets, CategoryService::instance());
    }
    // The cache is emptied again before the base takes the database down, so nothing read from it
    // is left for a later test.
    void TearDown() override {
        CategoryService::resetCacheForTesting();
        BudgetDatabaseTest::TearDown();
    }
    // ASSERT cannot be used in a function that returns a value, so a failed load is recorded with
    // EXPECT and a default snapshot is returned. The test then goes on with empty values.
    BasicBudgetSnapshot load() {
        const Result<BasicBudgetSnapshot> snapshot = awaitTask(store->load());
        EXPECT_TRUE(snapshot.isSuccess()) << snapshot.message().toStdString();
        return snapshot.isSuccess() ? snapshot.value() : BasicBudgetSnapshot{};
    }
    // The request names only the fields a test cares about; the others keep their defaults. A
    // failure ends this helper, not the test that called it.
    void save(BasicBudgetSaveRequest request) {
        const VoidResult saved = awaitTask(store->save(request));
        ASSERT_TRUE(saved.isSuccess()) << saved.message().toStdString();
    }
    // Replaced rows stay in the table with deleted_at set, so they are filtered out to leave the
    // settings still in force.
    QList<Row> liveSettings() {
        return db->query(QStringLiteral("SELECT * FROM budget_period_settings WHERE deleted_at IS NULL"));
    }

    std::shared_ptr<BudgetRepositoryImpl> repository;
    std::unique_ptr<PersonalBasicBudgetStore> store;
};

TEST_F(BasicBudgetStoreTest, ASaveAppliesFromTheStartOfTheCycleUnderTheNewStartDay) {
    clock.setNow(at(2025, 5, 1));
    save({.amount = 600000, .startDay = 1});
    clock.setNow(at(2025, 5, 10));
    // On 10 May a start day of 25 puts today in the cycle from 25 April to 24 May. The settings
    // must therefore take effect on 25 April, before the 1 May of the first save.
    save({.amount = 600000, .mode = BudgetMode::dailyCumulative, .dailySeedAmount = 20000, .startDay = 25, .income = 3000000});

    EXPECT_EQ(repository->getCurrent().value()->startDay, 25);
    // History works differently from the settings: each of the two saves adds a row, and the first
    // is kept.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_history")).toInt(), 2);
    const QList<Row> settings = liveSettings();
    ASSERT_EQ(settings.size(), 1);  // the first row, effective from 1 May, is replaced
    EXPECT_EQ(settings[0].value(QStringLiteral("effective_from")).toString(), QStringLiteral("2025-04-25T00:00:00.000"));
    EXPECT_EQ(settings[0].value(QStringLiteral("rollover_enabled")).toInt(), 1);
    EXPECT_EQ(settings[0].value(QStringLiteral("daily_seed_amount")).toInt(), 20000);

    const BasicBudgetSnapshot snapshot = load();
    EXPECT_EQ(snapshot.mode, BudgetMode::dailyCumulative);
    EXPECT_EQ(snapshot.dailySeedAmount, 20000);
    EXPECT_EQ(snapshot.income, 3000000);
}

TEST_F(BasicBudgetStoreTest, LoadDefaults) {
    // No record at all.
    EXPECT_EQ(load(), BasicBudgetSnapshot{});

    // An amount but no settings row in effect: monthly, every category.
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 500000, .startDay = 10, .useLastDayOfMonth = true}).isSuccess());
    EXPECT_EQ(load(), (BasicBudgetSnapshot{.monthlyBudget = 500000, .startDay = 10, .useLastDayOfMonth = true}));

    // Without an amount a daily row reads as monthly; its categories stay.
    save({.amount = 0, .mode = BudgetMode::dailyFixed, .dailySeedAmount = 10000, .includedCategoryIds = QStringList{"food"}});
    const BasicBudgetSnapshot off = load();
    EXPECT_FALSE(off.hasBudget());
    EXPECT_EQ(off.mode, BudgetMode::monthly);
    EXPECT_EQ(off.dailySeedAmount, std::nullopt);
    EXPECT_EQ(off.includedCategoryIds, QStringList{"food"});
    // An amount of 0 is stored as no amount at all, not as a zero, while the rest of the record
    // remains.
    EXPECT_EQ(repository->getCurrent().value()->monthlyBudget, std::nullopt);
}

TEST_F(BasicBudgetStoreTest, TheModeDecidesTheSettingsRow) {
    // The fields up to categories are what is saved; the want fields are the expected columns and
    // the mode read back.
    struct Case { const char* label; BudgetMode mode; std::optional<qint64> daily; std::optional<QStringList> categories;
                  QVariant wantDaily; int wantRollover; const char* wantCategories; BudgetMode wantMode; };
    // Rollover is 1 only for a cumulative mode that has a daily amount. In the last case the
    // amount is missing, so the row gets 0 and loads as monthly. An unset category list and an
    // empty one are both written as "[]".
    const Case cases[] = {
        {"monthly drops the daily amount", BudgetMode::monthly, 20000, std::nullopt, QVariant(), 0, "[]", BudgetMode::monthly},
        {"fixed daily", BudgetMode::dailyFixed, 15000, QStringList{"food", "cafe"}, 15000, 0, "[\"food\",\"cafe\"]", BudgetMode::dailyFixed},
        {"rolling daily", BudgetMode::dailyCumulative, 15000, std::nullopt, 15000, 1, "[]", BudgetMode::dailyCumulative},
        {"daily without an amount", BudgetMode::dailyCumulative, std::nullopt, QStringList{}, QVariant(), 0, "[]", BudgetMode::monthly},
    };
    // The clock stands still through the loop, so the cases all fall in one cycle and overwrite
    // each other's row.
    clock.setNow(at(2025, 6, 12));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        save({.amount = 450000, .mode = c.mode, .dailySeedAmount = c.daily, .includedCategoryIds = c.categories});
        const QList<Row> settings = liveSettings();
        ASSERT_EQ(settings.size(), 1);  // each save replaces the row of the same cycle
        // An invalid QVariant in the case stands for a NULL column, which is how a dropped daily
        // amount is stored.
        EXPECT_EQ(settings[0].value(QStringLiteral("daily_seed_amount")), c.wantDaily.isValid() ? QVariant(qint64(c.wantDaily.toInt())) : QVariant());
        EXPECT_EQ(settings[0].value(QStringLiteral("rollover_enabled")).toInt(), c.wantRollover);
        EXPECT_EQ(settings[0].value(QStringLiteral("included_category_ids")).toString(), QString::fromLatin1(c.wantCategories));
        EXPECT_EQ(load().mode, c.wantMode);
    }
}

TEST_F(BasicBudgetStoreTest, CategoriesAndCategoryBudgetsOfTheCurrentCycle) {
    clock.setNow(at(2025, 6, 12));
    // With start day 10 and the clock on 12 June the cycle begins on 10 June. The expense of 9
    // June falls one day before it and the one of 10 June on its first day.
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 500000, .startDay = 10}).isSuccess());
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 10000 WHERE id = 'food'"));
    addExpense(4000, at(2025, 6, 9));   // the cycle before
    addExpense(12000, at(2025, 6, 10));
    const Result<QList<Category>> categories = awaitTask(store->getCategories());
    ASSERT_TRUE(categories.isSuccess());
    EXPECT_EQ(categories.value().size(), 7);
    const Result<QList<CategoryBudgetEntity>> budgets = awaitTask(store->getCategoryBudgets());
    ASSERT_TRUE(budgets.isSuccess()) << budgets.message().toStdString();
    const auto food = std::find_if(budgets.value().begin(), budgets.value().end(),
                                   [](const CategoryBudgetEntity& entry) { return entry.categoryId == QStringLiteral("food"); });
    ASSERT_NE(food, budgets.value().end());
    // Only the 12,000 counts; with the earlier expense it would be 16,000. The used amount may
    // pass the budget of 10,000 and is not cut off there.
    EXPECT_EQ(food->usedAmount, 12000);
    EXPECT_EQ(food->budgetAmount, 10000);
    EXPECT_TRUE(awaitTask(store->getFixedExpenses()).value().isEmpty());
    ASSERT_TRUE(awaitTask(store->clear()).isSuccess());
    // After clear the load still succeeds and gives 0, the value that stands for no budget.
    EXPECT_EQ(load().monthlyBudget, 0);
}

}  // namespace
}  // namespace quillet
