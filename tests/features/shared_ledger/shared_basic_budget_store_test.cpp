/*
 * Checks SharedBasicBudgetStore, which serves the basic budget form of a shared group from the
 * group's budget row and its categories. Three tests drive the store directly: they write backend
 * rows and load them, or save a request and read the row back. The last one puts the settings
 * screen on top through provider overrides, so an edited amount travels from the form down to the
 * same backend row. The store, the screen and the checks work on one group and one budget
 * repository from the base fixture.
 */
#include "features/shared_ledger/data/shared_basic_budget_store.h"

#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_settings_view_model.h"
#include "features/budget/presentation/desktop/basic_budget_settings_screen.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include "shared_budget_test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class SharedBasicBudgetStoreTest : public test::SharedBudgetTestBase {
protected:
    // The base set-up comes first because the client, the budget repository and the group used
    // here come from it.
    void SetUp() override {
        SharedBudgetTestBase::SetUp();
        categories = std::make_shared<SharedCategoryRepository>(ExpenseDatabase::instance(), me);
        store = std::make_unique<SharedBasicBudgetStore>(budgets, categories, group);
    }
    // A failed load is recorded by the EXPECT; the default snapshot then just lets the caller's
    // loop go on without reading the value of a failed result.
    BasicBudgetSnapshot loaded() {
        const auto snapshot = await(store->load());
        EXPECT_TRUE(snapshot.isSuccess()) << snapshot.message().toStdString();
        return snapshot.isSuccess() ? snapshot.value() : BasicBudgetSnapshot{};
    }

    std::shared_ptr<SharedCategoryRepository> categories;
    std::unique_ptr<SharedBasicBudgetStore> store;
};

TEST_F(SharedBasicBudgetStoreTest, LoadMapsTheGroupsRowAndATotalBelowOneReadsMonthly) {
    // The order of the cases matters, since each row is merged into what the earlier ones left.
    // Start day 25 is written once and expected three more times, and the income of the third case
    // still shows in the fourth, which therefore has to null the seed explicitly. In the second
    // case a total of 0 wins over seed 10000 and rollover 1: the snapshot is monthly and has no
    // seed.
    const struct {
        const char* label;
        Json row;  // merged into the group's row; null: the row removed
        BasicBudgetSnapshot expected;
    } cases[] = {
        {"a row without a total", Json{{"start_day", 25}}, {.monthlyBudget = 0, .startDay = 25}},
        {"a daily row below 1", Json{{"monthly_budget", 0}, {"daily_seed_amount", 10000}, {"rollover_enabled", 1}},
         {.monthlyBudget = 0, .startDay = 25}},
        {"a rolling daily row", Json{{"monthly_budget", 300000}, {"daily_seed_amount", 10000}, {"income", 2000000}},
         {.monthlyBudget = 300000, .income = 2000000, .startDay = 25, .mode = BudgetMode::dailyCumulative, .dailySeedAmount = 10000}},
        {"a monthly row with categories",
         Json{{"monthly_budget", 500000}, {"daily_seed_amount", nullptr}, {"included_category_ids", "[\"b\",\"a\"]"}},
         {.monthlyBudget = 500000, .income = 2000000, .startDay = 25, .includedCategoryIds = QStringList{"a", "b"}}},
        {"no backend row", Json(), {}},
    };
    // A null Json stands for removing the row. The load must then still succeed and give a default
    // snapshot.
    for (const auto& c : cases) {
        if (c.row.is_null()) removeRemoteBudget();
        else putRemoteBudget(c.row);
        // The category ids stored as b, a are expected as a, b, so the order in the stored text
        // does not count.
        EXPECT_EQ(loaded(), c.expected) << c.label;
    }
}

TEST_F(SharedBasicBudgetStoreTest, SaveChoosesDailyMonthlyOrClearByAmountModeAndSeed) {
    // An amount of 0 or less clears the budget, whatever the mode and seed. A daily mode with a
    // seed above 0 stores 30 times the seed and ignores the amount: amount 1 with seed 1000 gives
    // 30000. The remaining requests are stored as monthly with the amount itself, including a
    // daily mode whose seed is 0 or absent. Rollover is 1 for dailyCumulative alone.
    const struct {
        const char* label;
        BasicBudgetSaveRequest request;
        Json monthlyBudget;
        Json seed;
        Json rollover;
    } cases[] = {
        {"daily fixed, seed 0", {.amount = 50000, .mode = BudgetMode::dailyFixed, .dailySeedAmount = 0}, Json(50000), Json(), Json(0)},
        {"daily fixed, no seed", {.amount = 50000, .mode = BudgetMode::dailyFixed}, Json(50000), Json(), Json(0)},
        {"monthly with a seed", {.amount = 70000, .mode = BudgetMode::monthly, .dailySeedAmount = 1000}, Json(70000), Json(), Json(0)},
        {"rolling daily", {.amount = 1, .mode = BudgetMode::dailyCumulative, .dailySeedAmount = 1000}, Json(30 * 1000), Json(1000), Json(1)},
        {"0 clears", {.amount = 0, .mode = BudgetMode::dailyFixed, .dailySeedAmount = 1000}, Json(), Json(), Json(0)},
        {"fixed daily", {.amount = 9, .mode = BudgetMode::dailyFixed, .dailySeedAmount = 2000, .income = 99}, Json(30 * 2000), Json(2000), Json(0)},
        {"-5 clears", {.amount = -5, .mode = BudgetMode::monthly}, Json(), Json(), Json(0)},
    };
    for (const auto& c : cases) {
        const VoidResult saved = await(store->save(c.request));
        ASSERT_TRUE(saved.isSuccess()) << c.label << ": " << saved.message().toStdString();
        // The cases share one row, so a save also has to undo the previous one: "0 clears" follows
        // "rolling daily" and must turn seed 1000 into null and rollover 1 into 0.
        const Json row = remoteBudget();
        EXPECT_EQ(row["monthly_budget"], c.monthlyBudget) << c.label;
        EXPECT_EQ(row["daily_seed_amount"], c.seed) << c.label;
        EXPECT_EQ(row["rollover_enabled"], c.rollover) << c.label;
        EXPECT_EQ(row["income"], Json(0)) << c.label;  // the request's income is never written
    }
    // The last case left the total null, so an amount is saved first to give clear() something to
    // remove.
    ASSERT_TRUE(await(store->save({.amount = 1000})).isSuccess());
    ASSERT_TRUE(await(store->clear()).isSuccess());
    EXPECT_EQ(remoteBudget()["monthly_budget"], Json());

    // Saving does not create a missing row; it reports a failure.
    removeRemoteBudget();
    EXPECT_EQ(await(store->save({.amount = 1000})).message(), "Shared budget not found");
}

TEST_F(SharedBasicBudgetStoreTest, CategoriesComeRefreshedAndTheirBudgetsFromTheMirror) {
    // The two categories differ in that Cafe has a budget amount and Food has none, which the
    // checks below tell apart.
    backend().writeRow(QStringLiteral("sync_shared_categories"),
                       Json{{"group_id", toStd(group)}, {"cloud_id", "c-food"}, {"name", "Food"}, {"emoji", "restaurant"},
                            {"sort_order", 1}, {"deleted_at", nullptr}});
    backend().writeRow(QStringLiteral("sync_shared_categories"),
                       Json{{"group_id", toStd(group)}, {"cloud_id", "c-cafe"}, {"name", "Cafe"}, {"emoji", "cafe"},
                            {"sort_order", 2}, {"budget_amount", 50000}, {"deleted_at", nullptr}});
    // This call has to come first: it brings the rows just written on the backend into the local
    // mirror that getCategoryBudgets reads.
    const auto listed = await(store->getCategories());
    ASSERT_TRUE(listed.isSuccess()) << listed.message().toStdString();
    QStringList names;
    for (const Category& category : listed.value()) names << category.name;
    EXPECT_TRUE(names.contains("Cafe")) << names.join(",").toStdString();

    // Cleared so that the zero below speaks of getCategoryBudgets alone.
    backend().requestLog().clear();
    const auto budgetsOf = await(store->getCategoryBudgets());
    ASSERT_TRUE(budgetsOf.isSuccess());
    EXPECT_EQ(requests(), 0);
    // Categories without a budget are listed too, one entry for each category.
    ASSERT_EQ(budgetsOf.value().size(), listed.value().size());
    for (const CategoryBudgetEntity& entry : budgetsOf.value()) {
        // No spending is reported here: usage stays 0 and the remaining amount equals the whole
        // budget.
        EXPECT_EQ(entry.usedAmount, 0);
        EXPECT_EQ(entry.usageRate, 0.0);
        // A missing budget counts as 0 for the remaining amount, while budgetAmount itself stays
        // empty, so "no budget" and "budget of 0" can still be told apart.
        EXPECT_EQ(entry.remaining, entry.budgetAmount.value_or(0)) << entry.categoryName.toStdString();
        if (entry.categoryName == "Cafe") EXPECT_EQ(entry.budgetAmount, 50000);
        if (entry.categoryName == "Food") EXPECT_EQ(entry.budgetAmount, std::nullopt);
    }
    // A shared ledger answers with an empty list rather than a failure, so a caller needs no
    // special case.
    const auto fixed = await(store->getFixedExpenses());
    ASSERT_TRUE(fixed.isSuccess());
    EXPECT_TRUE(fixed.value().isEmpty());
}

// The basic budget settings screen on a shared ledger over the store the
// shared-ledger overrides install.
TEST_F(SharedBasicBudgetStoreTest, TheSettingsScreenOfASharedLedgerSavesThroughTheRealStore) {
    test::ScopedLanguage english{AppLanguage::English};
    AppTheme::apply(*qApp, false);
    test::TempDir folder;
    auto preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
    preferences->setBool(QStringLiteral("budget_guide_seen_v1"), true);
    putRemoteBudget(Json{{"monthly_budget", 300000}, {"start_day", 10}});
    // The overrides added below hand the container the fixture's own repositories, so the screen
    // works on the objects and the group that the test prepares and checks.
    std::vector<Override> overrides = sharedLedgerDataOverrides();
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
    overrides.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))));
    overrides.push_back(sharedBudgetRepositoryProvider.overrideWithValue(std::shared_ptr<SharedBudgetRepository>(budgets)));
    overrides.push_back(sharedCategoryRepositoryProvider.overrideWithValue(categories));
    // Declared before the screen, which uses it, so that it is destroyed after the screen.
    ProviderContainer container{std::move(overrides)};
    BasicBudgetSettingsScreen screen(container, LedgerRef::shared(group), QStringLiteral("Home"));
    screen.resize(720, 900);
    screen.show();
    // The amount is checked and edited once the form's state is loaded and the category budgets
    // are in; before that there is no loaded amount to compare.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto* state = std::get_if<BudgetSettingsLoaded>(&screen.viewModel()->state());
        return state && !state->isCategoryBudgetsLoading;
    }));
    EXPECT_EQ(screen.form().monthlyAmount, 300000);
    screen.setCurrentAmount(450000);
    test::awaitTask(screen.onSavePressed());
    // The row is polled, so the check does not depend on the write having arrived when the save
    // task returns.
    ASSERT_TRUE(test::processEventsUntil([&] { return remoteBudget()["monthly_budget"] == Json(450000); }));
    // Day 10 was set on the backend before the screen opened, so it shows that saving a new amount
    // keeps the loaded start day.
    EXPECT_EQ(remoteBudget()["start_day"], Json(10));
}

}  // namespace
}  // namespace quillet
