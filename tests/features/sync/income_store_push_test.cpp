/*
 * Follows incomes and income categories from the desktop's stores and the bulk entry to their
 * backend tables. The tests write through a repository or store, let the pushes finish with
 * settle(), then compare the backend row with the local dirty flag or tombstones. An injected
 * server error stands for a backend that refuses a deletion, which a later SyncRepository
 * delivers. The bulk entry test also follows the screen side, where the expense tab has to notice
 * that an income now exists.
 */
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/bulk_entry/domain/bulk_entry_saver.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/data/income_repository_impl.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "platform/state/provider_container.h"
#include "pushing_sync_test.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

class IncomeStorePushTest : public test::PushingSyncTest {
protected:
    // A missing row answers false, so a row that was never pushed cannot pass for a deleted one.
    bool deletedOnTheBackend(const QString& id) {
        const std::optional<Json> row = cloudRow("sync_incomes", id);
        return row && row->value("deleted_at", Json()).is_string();
    }
    static Income salary() {
        Income income;
        income.amount = 3200000;
        income.categoryId = "income_salary";
        income.date = QDateTime(QDate(2025, 3, 25), QTime(9, 0)).toMSecsSinceEpoch();
        income.source = "Payroll";
        return income;
    }
    // An income's local id is also its cloud id, so one string serves both this query and
    // cloudRow(), unlike the integer ids of expenses.
    int dirtyOf(const QString& id) { return db->queryValue("SELECT is_dirty FROM incomes WHERE id = ?", {id}).toInt(); }

    IncomeRepositoryImpl repository;
};

TEST_F(IncomeStorePushTest, ASavedEditedAndDeletedIncomeReachesTheBackend) {
    const Result<QString> saved = repository.save(salary());
    ASSERT_TRUE(saved.isSuccess()) << saved.message().toStdString();
    settle();
    std::optional<Json> row = cloudRow("sync_incomes", saved.value());
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["source"], "Payroll");
    EXPECT_EQ((*row)["category_id"], "income_salary");
    EXPECT_EQ((*row)["source_device"], "desktop");
    EXPECT_EQ(dirtyOf(saved.value()), 0);

    Income edited = salary();
    // The edited income is built afresh and linked to the stored one by id alone; only the memo
    // differs from what was saved.
    edited.id = saved.value();
    edited.memo = "March";
    ASSERT_TRUE(repository.update(edited).isSuccess());
    settle();
    EXPECT_EQ(cloudRow("sync_incomes", saved.value())->value("memo", Json()), "March");
    EXPECT_EQ(dirtyOf(saved.value()), 0);

    ASSERT_TRUE(repository.remove(saved.value()).isSuccess());
    // The removal returns before its push is answered, so the backend mark and the cleared
    // tombstone are both waited for.
    EXPECT_TRUE(processEventsUntil([&] { return deletedOnTheBackend(saved.value()); }));
    EXPECT_TRUE(processEventsUntil([&] { return db->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt() == 0; }));
}

TEST_F(IncomeStorePushTest, ADeleteMadeWhilePushesFailArrivesWithTheNextSynchronisation) {
    const Result<QString> saved = repository.save(salary());
    ASSERT_TRUE(saved.isSuccess());
    settle();
    ASSERT_TRUE(cloudRow("sync_incomes", saved.value()));

    // The fault hits requests under this table's path only. The returned number is the handle with
    // which it is taken away again.
    const int fault = backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = "/rest/v1/sync_incomes"});
    ASSERT_TRUE(repository.remove(saved.value()).isSuccess());
    settle();
    EXPECT_FALSE(deletedOnTheBackend(saved.value()));
    // settle() also ends when a push fails, because a failed push is no longer in flight. The
    // tombstone has to outlive that failure, as it is the record from which the retry works.
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = 'sync_incomes'").toInt(), 1);

    // The fault must go before the retry, which uses the same path and would fail as well.
    backend().faults().remove(fault);
    SyncRepository next(SyncRepository::Dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, nullptr});
    const Result<int> retried = await(next.retryPendingDeletes());
    ASSERT_TRUE(retried.isSuccess()) << retried.message().toStdString();
    EXPECT_TRUE(deletedOnTheBackend(saved.value()));
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt(), 0);
}

TEST_F(IncomeStorePushTest, ACategoryAddedInTheIncomeTabReachesTheBackend) {
    ProviderContainer container;
    const std::shared_ptr<IncomeCategoryStore> store = container.read(incomeCategoryStoreProvider(LedgerRef::personal()));
    ASSERT_TRUE(await(store->add("Side job")).isSuccess());
    settle();
    // The id is looked up by name, which is unique in this test, to find the matching backend row.
    const QString id = db->queryValue("SELECT id FROM income_categories WHERE name = 'Side job'").toString();
    const std::optional<Json> row = cloudRow("sync_income_categories", id);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["name"], "Side job");
    // Only a name was given to add(), so the icon and the sort order were filled in by the store
    // and must be pushed with it.
    EXPECT_EQ((*row)["icon_name"], "payments");
    EXPECT_EQ((*row)["sort_order"], 4);
    EXPECT_EQ(db->queryValue("SELECT is_dirty FROM income_categories WHERE id = ?", {id}).toInt(), 0);
}

TEST_F(IncomeStorePushTest, ABulkEntryIncomeRowIsStoredPushedAndOpensTheIncomeSegment) {
    ProviderContainer container;
    ExpenseTabController tab(container);
    tab.start();
    // Waits for the first load to end; before that, a false answer could merely mean that nothing
    // had been read yet.
    ASSERT_TRUE(processEventsUntil([&] { return !container.read(hasAnyIncomeProvider).isLoading; }));
    EXPECT_FALSE(tab.hasAnyIncome());

    // The row holds text as a user types it: "3,200,000" has to arrive on the backend as the
    // number 3200000.
    BulkExpenseRow row{.type = BulkEntryType::income, .dateText = "2025-03-25", .amountText = "3,200,000", .storeText = "Payroll"};
    row.categoryId = "income_salary";
    BulkEntrySaver saver(container.read(expenseRepositoryProvider), container.read(incomeRepositoryProvider));
    // The category list passed in holds only "other"; the income row brings its own category id.
    const BulkSaveOutcome outcome = await(saver.save({{1, row}}, {Category{.id = "other", .name = "Other"}}));
    EXPECT_EQ(outcome.incomesSaved, 1);
    // The test announces the change itself after saving. The tab reads its answer through a
    // provider that loads asynchronously, so the result is polled below.
    notifyExpenseDataChanged(container);
    settle();
    EXPECT_TRUE(processEventsUntil([&] { return tab.hasAnyIncome(); }));
    ASSERT_EQ(cloudRows("sync_incomes").size(), 1u);
    EXPECT_EQ(cloudRows("sync_incomes")[0]["source"], "Payroll");
    EXPECT_EQ(cloudRows("sync_incomes")[0]["amount"], 3200000.0);
}

}  // namespace
}  // namespace quillet
