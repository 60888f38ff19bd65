/*
 * Checks expense writes whose push is held back, the hard delete, and the lookups between local
 * and cloud ids. The data source gets a RecordingPushTarget, so a test can compare the rows in the
 * database with the pushes recorded so far. A deferred insert comes first, and publishDeferred
 * then needs the id it returned.
 */
#include "expense_store_test_env.h"

#include "data/expense_schema.h"
#include "features/expense/data/expense_data_source.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseDeferredTest : public ExpenseStoreTest {
protected:
    Expense moved(const QString& cloudId) {
        Expense expense;
        expense.store = "Moved";
        expense.amount = 3000;
        expense.date = localMs(QDate(2025, 3, 10));
        expense.cloudId = cloudId;
        return expense;
    }
    int tombstones(const QString& cloudId) {
        return database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = 'sync_expenses' AND cloud_id = ?", {cloudId}).toInt();
    }

    RecordingPushTarget push;
    // push is declared above source, so it is destroyed after it and the pointer handed out stays
    // valid for the whole life of source.
    ExpenseDataSource source{ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}};
};

TEST_F(ExpenseDeferredTest, ADeferredRowIsStoredUnpushedUntilPublishedAndDropsAStaleTombstone) {
    ExpenseSchema::create(*database, ExpenseSchema::pendingDeletes());
    database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at) VALUES ('sync_expenses', 'target', 1)");
    // The id carries spaces while the tombstone has the bare word: the tombstone is matched on the
    // trimmed id, yet the row keeps the spaces as given.
    const qint64 id = awaitTask(source.insertDeferred(moved(" target ")));
    EXPECT_TRUE(push.pushes.empty());
    EXPECT_EQ(database->queryValue("SELECT is_dirty FROM expenses WHERE id = ?", {id}).toInt(), 1);
    EXPECT_EQ(tombstones("target"), 0);
    EXPECT_EQ(source.cloudIdOf(id), " target ");

    source.publishDeferred(id);
    ASSERT_EQ(push.rowPushes(), 1);
    EXPECT_EQ(push.pushes[0].row.value("id").toLongLong(), id);
    source.publishDeferred(id + 100);  // gone: nothing
    EXPECT_EQ(push.rowPushes(), 1);
}

TEST_F(ExpenseDeferredTest, AHardDeleteLeavesATombstoneOnlyForARowTheBackendTook) {
    // is_dirty 1 marks a row the backend has not taken, so nothing has to be deleted there;
    // is_dirty 0 leaves one tombstone.
    const qint64 dirty = insertRow("Dirty", localMs(QDate(2025, 3, 1)), {{"cloud_id", "c-dirty"}, {"is_dirty", 1}});
    const qint64 clean = insertRow("Clean", localMs(QDate(2025, 3, 1)), {{"cloud_id", "c-clean"}, {"is_dirty", 0}});
    EXPECT_EQ(source.hardDeleteDeferred(dirty), 1);
    EXPECT_EQ(source.hardDeleteDeferred(clean), 1);
    // The row is already gone, so the count is 0 and no second tombstone follows.
    EXPECT_EQ(source.hardDeleteDeferred(clean), 0);
    EXPECT_EQ(tombstones("c-dirty"), 0);
    EXPECT_EQ(tombstones("c-clean"), 1);
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), 0);
}

TEST_F(ExpenseDeferredTest, LookupsAnswerOnlyLiveRows) {
    const qint64 live = insertRow("Live", localMs(QDate(2025, 3, 1)), {{"cloud_id", "c-live"}});
    const qint64 gone = insertRow("Gone", localMs(QDate(2025, 3, 1)), {{"cloud_id", "c-gone"}, {"deleted_at", "2025-03-02T00:00:00.000"}});
    EXPECT_EQ(source.cloudIdOf(live), "c-live");
    EXPECT_EQ(source.cloudIdOf(gone), std::nullopt);
    EXPECT_EQ(source.findActiveIdByCloudId("c-live"), live);
    EXPECT_EQ(source.findActiveIdByCloudId("c-gone"), std::nullopt);
}

}  // namespace
}  // namespace quillet::test
