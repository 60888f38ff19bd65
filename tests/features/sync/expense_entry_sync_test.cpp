/*
 * Runs the entry view model on repositories over the local database, with no screen, and follows
 * one save of a recurring expense to the backend. Intents go in one at a time, and the save ends
 * in the state ExpenseEntrySaved, whose id leads back to the local expense. The ids in that
 * expense are then compared with the pushed rows. Pushes can outlast the save, so the test waits
 * for them before it compares.
 */
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/domain/installment_service.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/sync/data/sync_push_service.h"

#include "platform/prefs/preferences.h"
#include "support/recorded_analytics.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace expense_entry;
using test::processEventsUntil;

// A saved entry reaches the backend through the push service that start-up
// installs on the local database: the expense and the template it created.
class ExpenseEntrySyncTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        // Kept in the test's own folder, so the push service starts without values from another
        // run.
        preferences = std::make_shared<Preferences>(tempFolder.file(QStringLiteral("prefs.json")));
        service = startPushService(preferences);
    }
    void TearDown() override {
        stopPushService(service);
        SyncTestBase::TearDown();
    }
    // Waits for the intent's task to end, so the next intent meets the state this one left.
    void send(ExpenseEntryViewModel& viewModel, ExpenseEntryIntent intent) { test::awaitTask(viewModel.onIntent(std::move(intent))); }

    // Declared before the members that depend on it: members are destroyed in reverse order, so
    // the folder outlives the preferences stored in it.
    test::TempDir tempFolder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<SyncPushService> service;
};

TEST_F(ExpenseEntrySyncTest, ASavedFixedExpenseEntryPushesTheExpenseAndItsTemplateWithoutWaiting) {
    // Created ahead of the view model, so that it is in place when the save reports its event.
    test::RecordedAnalytics analytics;
    // One repository serves the view model and both services, so they all work on the same
    // expenses.
    auto repository = std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>());
    auto fixedService = std::make_shared<FixedExpenseService>(
        std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>()), repository);
    ExpenseEntryViewModel viewModel(repository, fixedService, std::make_shared<InstallmentService>(repository));
    send(viewModel, LoadCategories{});
    // SaveExpense comes last because it acts on what the earlier intents have set. The toggle is
    // what makes the save create a template besides the expense. `other` is a category the
    // database already has, as this fixture adds none.
    for (ExpenseEntryIntent intent : {ExpenseEntryIntent(UpdateAmount{55000}), ExpenseEntryIntent(UpdateStore{"Gym"}),
                                      ExpenseEntryIntent(SelectCategory{"other"}), ExpenseEntryIntent(ToggleRegisterAsFixedExpense{true}),
                                      ExpenseEntryIntent(SaveExpense{})}) {
        send(viewModel, intent);
    }
    // The save is over before its pushes are.
    ASSERT_TRUE(std::holds_alternative<ExpenseEntrySaved>(viewModel.state())) << toString(viewModel.state()).toStdString();
    EXPECT_EQ(analytics.count("add_transaction"), 1);
    // A count of zero in flight is not enough, since it also holds before a push has begun. Asking
    // for a row in both tables as well rules that out.
    ASSERT_TRUE(processEventsUntil([this] {
        return service->inFlightCount() == 0 && !cloudRows("sync_expenses").empty() && !cloudRows("sync_fixed_expenses").empty();
    }));

    const Expense expense = *repository->getById(std::get<ExpenseEntrySaved>(viewModel.state()).savedExpenseId).value();
    const std::vector<Json> expenses = cloudRows("sync_expenses");
    ASSERT_EQ(expenses.size(), 1u);
    EXPECT_EQ(jsonString(expenses[0].value("cloud_id", Json())), *expense.cloudId);
    EXPECT_EQ(jsonString(expenses[0].value("store", Json())), "Gym");
    // The pushed expense must name its template by the same id as the local row, or the link
    // between the two would be lost at the backend.
    EXPECT_EQ(jsonString(expenses[0].value("fixed_expense_id", Json())), *expense.fixedExpenseId);
    const std::vector<Json> templates = cloudRows("sync_fixed_expenses");
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(jsonString(templates[0].value("name", Json())), "Gym");
    EXPECT_EQ(jsonString(templates[0].value("user_id", Json())), userId);
    // Looks at the local template: with is_dirty at 0 it is no longer marked as waiting for a
    // push.
    EXPECT_EQ(db->queryValue("SELECT is_dirty FROM fixed_expenses").toInt(), 0);
}

}  // namespace
}  // namespace quillet
