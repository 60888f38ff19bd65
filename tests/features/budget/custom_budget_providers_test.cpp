/*
 * Runs the budget providers on a test database and a preferences file, and checks what they return
 * after the data changes. The first test follows one provider: it computes the statuses of the
 * active budgets and, along the way, removes pinned ids whose budget is gone. A change reaches it
 * through a notification after the write, so a test has to write, notify and then await the value,
 * in that order. The second test checks which store a ledger gets and how that store answers for
 * missing, changed and deleted data.
 */
#include "features/budget/domain/custom_budget_store_provider.h"
#include "features/budget/presentation/custom_budget_providers.h"

#include "core/shell/shell_providers.h"
#include "features/budget/data/personal_custom_budget_store.h"
#include "features/dashboard/presentation/dashboard_pinned_custom_budget_ids_notifier.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/temp_dir.h"

#include "budget_test_env.h"

namespace quillet {
namespace {

using test::at;
using test::awaitTask;

// The id doubles as the name, and the period type is left at the default of the entity. The start
// on 1 March 2025 lies before the expense that is added later.
CustomBudgetEntity monthly(const QString& id) {
    CustomBudgetEntity budget;
    budget.id = id;
    budget.name = id;
    budget.amount = 100000;
    budget.startDate = at(2025, 3, 1, 0);
    return budget;
}

class CustomBudgetProvidersTest : public test::BudgetDatabaseTest {
protected:
    // The category cache is static and would outlive a test, so it is emptied on both sides of the
    // test. The preferences have to exist before the container, which receives them as an
    // override.
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        CategoryService::resetCacheForTesting();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
    }
    void TearDown() override {
        // The container goes first, while the database that its providers read is still there.
        container.reset();
        CategoryService::resetCacheForTesting();
        BudgetDatabaseTest::TearDown();
    }
    QList<CustomBudgetStatusEntity> activeStatuses() { return awaitTask(container->future(activeCustomBudgetStatusesProvider)); }
    // Reads the stored list directly and not through the notifier, so it shows what was really
    // saved. A missing key counts as no pins.
    QStringList pins() { return preferences->getStringList(DashboardPinnedCustomBudgetIdsNotifier::kPreferenceKey).value_or(QStringList()); }

    // Declared first and so destroyed last, after the preferences whose file lies in this folder.
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(CustomBudgetProvidersTest, ActiveStatusesFollowTheDataAndPrunePinsOfDeletedBudgets) {
    // Stored before the container has read anything. "ghost" has no budget and must go, while "b"
    // and "a" must keep this order, which is not the order of creation.
    preferences->setStringList(DashboardPinnedCustomBudgetIdsNotifier::kPreferenceKey, {"b", "ghost", "a"});
    const std::shared_ptr<CustomBudgetService> service = container->read(customBudgetServiceProvider);
    ASSERT_TRUE(service->createBudget(monthly("a")).isSuccess());
    ASSERT_TRUE(service->createBudget(monthly("b")).isSuccess());
    // Someone watches the cards, as the dashboard does.
    QObject screen;
    // The subscription is kept in a variable so that the watching lasts to the end of the test.
    auto subscription = container->listen(activeCustomBudgetStatusesProvider, &screen, [](const auto&) {});

    ASSERT_EQ(activeStatuses().size(), 2);
    EXPECT_EQ(pins(), (QStringList{"b", "a"}));
    // The notifier's state must match the stored list, or the screen would show other pins than a
    // restart does.
    EXPECT_EQ(container->read(dashboardPinnedCustomBudgetIdsProvider)->state(), (QStringList{"b", "a"}));

    addExpense(7000, at(2025, 4, 3));
    // The expense was written to the database directly; this call tells the providers that their
    // values are out of date.
    notifyExpenseDataChanged(*container);
    const QList<CustomBudgetStatusEntity> afterExpense = activeStatuses();
    ASSERT_EQ(afterExpense.size(), 2);
    EXPECT_EQ(afterExpense[0].usedAmount, 7000);

    ASSERT_TRUE(service->deleteBudget("b").isSuccess());
    notifyExpenseDataChanged(*container);
    ASSERT_EQ(activeStatuses().size(), 1);
    EXPECT_EQ(pins(), QStringList{"a"});

    // With no budget left nothing is pruned: an empty read cannot clear the pins.
    ASSERT_TRUE(service->deleteBudget("a").isSuccess());
    notifyExpenseDataChanged(*container);
    EXPECT_TRUE(activeStatuses().isEmpty());
    EXPECT_EQ(pins(), QStringList{"a"});
}

TEST_F(CustomBudgetProvidersTest, TheStoreOfALedger) {
    const std::shared_ptr<CustomBudgetStore> personal = container->read(customBudgetStoreProvider(LedgerRef::personal()));
    EXPECT_TRUE(std::dynamic_pointer_cast<PersonalCustomBudgetStore>(personal));
    // A shared ledger gets a store of another type. It answers a read with a failure and a
    // message, so the caller can tell this from a ledger without budgets.
    const std::shared_ptr<CustomBudgetStore> emptyGroup = container->read(customBudgetStoreProvider(LedgerRef::shared(QString())));
    EXPECT_FALSE(std::dynamic_pointer_cast<PersonalCustomBudgetStore>(emptyGroup));
    EXPECT_EQ(awaitTask(emptyGroup->getBudgets()).message(), "Shared ledger custom budgets are not available");

    // Having no monthly budget is a success without a value, not a failure. The same holds below
    // for a row whose monthly_budget has not been set.
    const Result<std::optional<qint64>> none = awaitTask(personal->getMonthlyBudget());
    ASSERT_TRUE(none.isSuccess());
    EXPECT_FALSE(none.value());
    db->execute(QStringLiteral("INSERT INTO budgets (start_day, created_at) VALUES (1, '2025-01-01T00:00:00.000')"));
    EXPECT_FALSE(awaitTask(personal->getMonthlyBudget()).value());
    db->execute(QStringLiteral("UPDATE budgets SET monthly_budget = 800000"));
    EXPECT_EQ(awaitTask(personal->getMonthlyBudget()).value(), 800000);

    ASSERT_TRUE(awaitTask(personal->create(monthly("a"))).isSuccess());
    // Same id, new amount: update() finds the budget by its id. With the current period as the
    // apply mode, the active status must show 120000 at once and not the earlier 100000.
    CustomBudgetEntity raised = monthly("a");
    raised.amount = 120000;
    ASSERT_TRUE(awaitTask(personal->update(raised, CustomBudgetApplyMode::currentPeriod)).isSuccess());
    const QList<CustomBudgetStatusEntity> statuses = awaitTask(personal->getActiveStatuses()).value();
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].amount, 120000);
    ASSERT_TRUE(awaitTask(personal->deleteBudget("a")).isSuccess());
    EXPECT_TRUE(awaitTask(personal->getBudgets()).value().isEmpty());
    EXPECT_FALSE(awaitTask(personal->getCategories()).value().isEmpty());
}

}  // namespace
}  // namespace quillet
