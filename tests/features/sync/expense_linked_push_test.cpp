/*
 * Checks that expense changes the running push service did not deliver still reach the backend
 * with a later synchronisation. Expenses are saved through the repository, the push service sends
 * them, and cloudRow() reads the result from the backend. Then a category move or an import undo
 * is made locally, and a separate SyncRepository pushes the dirty rows or the pending deletes. The
 * order matters: settle() must come before a look at the backend, or a push may still be under
 * way.
 */
#include "features/expense/data/expense_repository_impl.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The operations on linked expenses against the development backend.
class ExpenseLinkedPushTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        service = startPushService();
    }
    void TearDown() override {
        // The push service works on the base class's state, so it is stopped before that is taken
        // down.
        stopPushService(service);
        SyncTestBase::TearDown();
    }
    // Runs the event loop until no push is in flight. A timeout fails the test but leaves only
    // this helper.
    void settle() { ASSERT_TRUE(processEventsUntil([this] { return service->inFlightCount() == 0; })); }
    // Returns a copy, so it has to be called again after each push to see a change.
    std::optional<Json> cloudRow(const QString& cloudId) {
        for (const Json& row : cloudRows("sync_expenses"))
            if (row.value("cloud_id", Json()) == toStd(cloudId)) return row;
        return std::nullopt;
    }
    QString cloudIdOf(qint64 id) { return db->queryValue("SELECT cloud_id FROM expenses WHERE id = ?", {id}).toString(); }
    // Built afresh for each use. The temporary lives until the end of the full expression, so the
    // await must stay in the same statement as the call.
    SyncRepository nextSynchronisation() {
        return SyncRepository(SyncRepository::Dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, nullptr});
    }
    qint64 saved(const QString& category) {
        Expense expense;
        expense.store = "Mart";
        expense.amount = 1200;
        expense.categoryId = category;
        expense.date = QDateTime(QDate(2025, 3, 10), QTime(8, 30)).toMSecsSinceEpoch();
        const Result<qint64> id = await(repository.save(expense));
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(id.isSuccess()) << id.message().toStdString();
        return id.value();
    }

    std::unique_ptr<SyncPushService> service;
    ExpenseRepositoryImpl repository;
};

TEST_F(ExpenseLinkedPushTest, ACategoryMoveMadeWhileThePushSessionIsOffArrivesWithTheNextSynchronisation) {
    const qint64 first = saved("hobby");
    const qint64 second = saved("hobby");
    settle();
    ASSERT_EQ(cloudRow(cloudIdOf(first))->value("category_id", Json()), "hobby");

    service->setSessionActive(false);
    ASSERT_EQ(repository.updateCategoryToEtc("hobby", "other").value(), 2);
    settle();
    // The move is complete locally, yet the backend keeps the old category while the session is
    // off.
    EXPECT_EQ(cloudRow(cloudIdOf(first))->value("category_id", Json()), "hobby");

    service->setSessionActive(true, userId);
    const Result<int> pushed = await(nextSynchronisation().pushDirty());
    ASSERT_TRUE(pushed.isSuccess()) << pushed.message().toStdString();
    for (const qint64 id : {first, second}) {
        EXPECT_EQ(cloudRow(cloudIdOf(id))->value("category_id", Json()), "other");
        // A pushed row must also lose its dirty mark, or it would be sent again.
        EXPECT_EQ(db->queryValue("SELECT is_dirty FROM expenses WHERE id = ?", {id}).toInt(), 0);
    }
}

TEST_F(ExpenseLinkedPushTest, AnImportUndoDeletesItsPushedRowsOnTheBackendWithTheNextSynchronisation) {
    const qint64 pushedRow = saved("food");
    settle();
    // Taken before the undo, since cloudIdOf() needs the local row.
    const QString pushedCloudId = cloudIdOf(pushedRow);
    ASSERT_TRUE(cloudRow(pushedCloudId));
    // An import row that never left this device.
    const Result<BatchSaveReport> imported = await(repository.saveAllForImport({[] {
        Expense expense;
        expense.store = "Imported";
        expense.amount = 10;
        expense.date = QDateTime(QDate(2025, 3, 11), QTime(9, 0)).toMSecsSinceEpoch();
        return expense;
    }()}));
    ASSERT_EQ(imported.value().savedIds.size(), 1);

    ASSERT_EQ(repository.deleteAllForImportUndo({pushedRow, imported.value().savedIds[0]}).value(), 2);
    // The undo alone does not mark the backend row; that is left to the retry below.
    EXPECT_FALSE(cloudRow(pushedCloudId)->value("deleted_at", Json()).is_string());
    const Result<int> retried = await(nextSynchronisation().retryPendingDeletes());
    ASSERT_TRUE(retried.isSuccess()) << retried.message().toStdString();
    EXPECT_TRUE(cloudRow(pushedCloudId)->value("deleted_at", Json()).is_string());
    // The deleted row stays on the backend with a deleted_at time, and the imported one never got
    // there, so exactly one row remains.
    EXPECT_EQ(cloudRows("sync_expenses").size(), 1u);
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt(), 0);
}

}  // namespace
}  // namespace quillet
