/*
 * Checks that writes made through the expense repository reach the backend's tables, either at
 * once through the running push service or later through a SyncRepository that plays the next
 * synchronisation. The tests write locally, call settle() until no push is in flight, then compare
 * the backend row with the local is_dirty flag and the pending_deletes table. A push is held back
 * in two ways: by taking the push target away from ExpenseDatabase, or by switching the push
 * session off.
 */
#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "pushing_sync_test.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

class ExpenseStorePushTest : public test::PushingSyncTest {
protected:
    // save() returns the local integer id, while backend rows are found by cloud id, so backend
    // lookups translate the id here first.
    QString cloudIdOf(qint64 id) { return db->queryValue("SELECT cloud_id FROM expenses WHERE id = ?", {id}).toString(); }

    Expense coffee() {
        Expense expense;
        expense.store = "Cafe";
        expense.amount = 4500;
        expense.categoryId = "cafe";
        expense.date = QDateTime(QDate(2025, 3, 10), QTime(8, 30)).toMSecsSinceEpoch();
        return expense;
    }

    // Has neither preferences nor a push service, so what it sends can only come from what the
    // database recorded as unsent.
    SyncRepository nextSynchronisation() {
        return SyncRepository(SyncRepository::Dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, nullptr});
    }
    qint64 saved(const QString& category) {
        Expense expense = coffee();
        expense.categoryId = category;
        const Result<qint64> id = await(repository.save(expense));
        // EXPECT rather than ASSERT, because ASSERT_* returns without a value and so compiles only
        // in functions returning void.
        EXPECT_TRUE(id.isSuccess()) << id.message().toStdString();
        return id.value();
    }

    ExpenseRepositoryImpl repository;
};

TEST_F(ExpenseStorePushTest, ASavedExpenseAndItsPhotoMemoReachTheirTables) {
    const Result<qint64> saved = await(repository.save(coffee()));
    ASSERT_TRUE(saved.isSuccess());
    // The memo is tied to its expense by cloud id, not by the local integer id, and the same value
    // is expected back in expense_cloud_id below.
    const ExpenseAttachment memo = await(ExpenseAttachmentDataSource().insert(cloudIdOf(saved.value()), "memo_1.jpg"));
    settle();

    const std::optional<Json> expense = cloudRow("sync_expenses", cloudIdOf(saved.value()));
    ASSERT_TRUE(expense);
    EXPECT_EQ((*expense)["store"], "Cafe");
    EXPECT_EQ((*expense)["source_device"], "desktop");
    EXPECT_EQ(db->queryValue("SELECT is_dirty FROM expenses WHERE id = ?", {saved.value()}).toInt(), 0);
    const std::optional<Json> attachment = cloudRow("sync_expense_attachments", memo.id);
    ASSERT_TRUE(attachment);
    EXPECT_EQ((*attachment)["expense_cloud_id"], toStd(cloudIdOf(saved.value())));
    EXPECT_EQ((*attachment)["file_name"], "memo_1.jpg");
    EXPECT_EQ(db->queryValue("SELECT is_dirty FROM expense_attachments WHERE id = ?", {memo.id}).toInt(), 0);
}

TEST_F(ExpenseStorePushTest, ADeleteWhosePushNeverRanArrivesWithTheNextSynchronisation) {
    const Result<qint64> saved = await(repository.save(coffee()));
    ASSERT_TRUE(saved.isSuccess());
    settle();
    // Kept in a variable so that the later checks look for the same backend row without reading
    // the removed expense again.
    const QString cloudId = cloudIdOf(saved.value());
    ASSERT_TRUE(cloudRow("sync_expenses", cloudId));

    // The process ends before the push of the deletion runs.
    ExpenseDatabase::instance().setRowPushTarget(nullptr);
    ASSERT_TRUE(repository.remove(saved.value()).isSuccess());
    // deleted_at may be null or absent on a live row. The Json() default covers both, so
    // is_string() turns true only when a deletion time has arrived.
    EXPECT_FALSE(cloudRow("sync_expenses", cloudId)->value("deleted_at", Json()).is_string());

    SyncRepository next(SyncRepository::Dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, nullptr});
    const Result<int> retried = await(next.retryPendingDeletes());
    ASSERT_TRUE(retried.isSuccess()) << retried.message().toStdString();
    EXPECT_TRUE(cloudRow("sync_expenses", cloudId)->value("deleted_at", Json()).is_string());
    // The retry clears the tombstone it has delivered; one left behind would be sent again by the
    // following synchronisation.
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt(), 0);

    // With the push in place the deletion goes at once and leaves no tombstone.
    ExpenseDatabase::instance().setRowPushTarget(service.get());
    const Result<qint64> second = await(repository.save(coffee()));
    settle();
    ASSERT_TRUE(repository.remove(second.value()).isSuccess());
    // remove() returns before the backend has answered, so both effects are polled: the deletion
    // time on the backend row, then the emptied tombstone table.
    EXPECT_TRUE(processEventsUntil([&] { return cloudRow("sync_expenses", cloudIdOf(second.value()))->value("deleted_at", Json()).is_string(); }));
    EXPECT_TRUE(processEventsUntil([&] { return db->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt() == 0; }));
}

TEST_F(ExpenseStorePushTest, ACategoryMoveMadeWhileThePushSessionIsOffArrivesWithTheNextSynchronisation) {
    const qint64 first = saved("hobby");
    const qint64 second = saved("hobby");
    settle();
    // Makes sure the old category really arrived, since the check after the move relies on finding
    // "hobby" there.
    ASSERT_EQ(cloudRow("sync_expenses", cloudIdOf(first))->value("category_id", Json()), "hobby");

    service->setSessionActive(false);
    // The move is one bulk update that answers the number of rows changed, here the two saved
    // above. Both must end up dirty, or pushDirty() would pass them by.
    ASSERT_EQ(repository.updateCategoryToEtc("hobby", "other").value(), 2);
    settle();
    EXPECT_EQ(cloudRow("sync_expenses", cloudIdOf(first))->value("category_id", Json()), "hobby");

    service->setSessionActive(true, userId);
    const Result<int> pushed = await(nextSynchronisation().pushDirty());
    ASSERT_TRUE(pushed.isSuccess()) << pushed.message().toStdString();
    // Both rows are checked, so a push that sent only one of the moved expenses fails here.
    for (const qint64 id : {first, second}) {
        EXPECT_EQ(cloudRow("sync_expenses", cloudIdOf(id))->value("category_id", Json()), "other");
        EXPECT_EQ(db->queryValue("SELECT is_dirty FROM expenses WHERE id = ?", {id}).toInt(), 0);
    }
}

TEST_F(ExpenseStorePushTest, AnImportUndoDeletesItsPushedRowsOnTheBackendWithTheNextSynchronisation) {
    const qint64 pushedRow = saved("food");
    settle();
    const QString pushedCloudId = cloudIdOf(pushedRow);
    ASSERT_TRUE(cloudRow("sync_expenses", pushedCloudId));
    // An import row that never left this device.
    const Result<BatchSaveReport> imported = await(repository.saveAllForImport({coffee()}));
    ASSERT_EQ(imported.value().savedIds.size(), 1);

    // The undo takes a mixed list, one row the backend knows and one it does not, and counts both.
    // It sends nothing itself: the pushed row is still live on the backend until the retry below.
    ASSERT_EQ(repository.deleteAllForImportUndo({pushedRow, imported.value().savedIds[0]}).value(), 2);
    EXPECT_FALSE(cloudRow("sync_expenses", pushedCloudId)->value("deleted_at", Json()).is_string());
    const Result<int> retried = await(nextSynchronisation().retryPendingDeletes());
    ASSERT_TRUE(retried.isSuccess()) << retried.message().toStdString();
    EXPECT_TRUE(cloudRow("sync_expenses", pushedCloudId)->value("deleted_at", Json()).is_string());
    // The never-sent row's deletion goes too and removes nothing.
    EXPECT_EQ(cloudRows("sync_expenses").size(), 1u);
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt(), 0);
}

}  // namespace
}  // namespace quillet
