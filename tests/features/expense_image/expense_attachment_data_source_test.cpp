/*
 * Checks the personal store of photo memos against a real database and receipts folder. Inserts
 * and soft deletes go through the store, and the tests then look at the rows, the recorded pushes,
 * the files and the queue of pending deletes. Most tests set the fake clock before an insert,
 * because the stored times decide the order of the lists. The last tests cover reading a memo from
 * a row and which store the provider hands out.
 */
#include "features/expense/expense_store_test_env.h"

#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "models/expense_image_path_helper.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseAttachmentTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        receipts = openReceiptsFolder();
    }
    // A memo has two files under the same name, the picture and its thumbnail, and a delete has to
    // remove both.
    void writeMemo(const QString& name) {
        writeFile(receipts + "/" + name);
        writeFile(receipts + "/thumbs/" + name);
    }
    ExpenseAttachment insertAt(const QDateTime& at, const QString& expense, const QString& file) {
        clock.setNow(at);
        return awaitTask(store.insert(expense, file));
    }
    // A memo without a file name shows as "-", so it still takes a place in the compared list.
    QStringList files(const QList<ExpenseAttachment>& attachments) {
        QStringList names;
        for (const ExpenseAttachment& attachment : attachments) names << attachment.fileName.value_or("-");
        return names;
    }

    FakeClock clock;
    QString receipts;
    RecordingPushTarget push;
    ExpenseAttachmentDataSource store{ExpenseStoreContext{.pushTarget = [this] { return &push; }}};
};

TEST_F(ExpenseAttachmentTest, InsertWritesADirtyMemoRowAndPushesIt) {
    const ExpenseAttachment memo = insertAt(QDateTime(QDate(2025, 3, 10), QTime(9, 0)), "expense-1", "memo_a.jpg");
    EXPECT_EQ(memo.type, "memo");
    EXPECT_EQ(memo.expenseCloudId, "expense-1");
    EXPECT_EQ(memo.createdAt, memo.updatedAt);
    EXPECT_FALSE(memo.groupId);
    // The local id doubles as the cloud id, so a memo can be matched with its cloud row from the
    // start.
    const Row row = *database->queryFirst("SELECT * FROM expense_attachments WHERE id = ?", {memo.id});
    EXPECT_EQ(row.value("cloud_id").toString(), memo.id);
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    EXPECT_EQ(row.value("created_at").toString(), "2025-03-10T09:00:00.000");
    ASSERT_EQ(push.rowPushes(), 1);
    EXPECT_EQ(push.pushes[0].table, "expense_attachments");
}

TEST_F(ExpenseAttachmentTest, ListsAreLiveOldestFirstAndGroupedInTheOrderExpensesFirstAppear) {
    const QDateTime start(QDate(2025, 3, 10), QTime(9, 0));
    // Inserted out of time order on purpose: b2 is written first but is the newest, so a list in
    // insertion order would fail.
    insertAt(start.addSecs(30), "expense-b", "b2.jpg");
    insertAt(start, "expense-b", "b1.jpg");
    insertAt(start.addSecs(10), "expense-a", "a1.jpg");
    const ExpenseAttachment gone = insertAt(start.addSecs(20), "expense-a", "a-gone.jpg");
    awaitTask(store.softDelete(gone));

    EXPECT_EQ(files(awaitTask(store.getByExpense("expense-b"))), (QStringList{"b1.jpg", "b2.jpg"}));
    const ExpenseAttachmentStore::Grouped grouped = awaitTask(store.getAllActiveGrouped());
    ASSERT_EQ(grouped.size(), 2u);
    // The group of expense-b leads because its oldest memo, b1 at 09:00:00, comes before a1 at
    // 09:00:10, even though b2 is later than both.
    EXPECT_EQ(grouped[0].first, "expense-b");
    EXPECT_EQ(files(grouped[0].second), (QStringList{"b1.jpg", "b2.jpg"}));
    EXPECT_EQ(grouped[1].first, "expense-a");
    EXPECT_EQ(files(grouped[1].second), (QStringList{"a1.jpg"}));

    // With the table gone both reads fail, but differently: the grouped list comes back empty,
    // while the list for one expense throws.
    database->execute("DROP TABLE expense_attachments");
    EXPECT_TRUE(awaitTask(store.getAllActiveGrouped()).empty());
    EXPECT_ANY_THROW(awaitTask(store.getByExpense("expense-b")));
}

TEST_F(ExpenseAttachmentTest, ASoftDeleteKeepsItsFirstTimeButSendsAndCleansUpEveryTime) {
    writeMemo("memo_x.jpg");
    const ExpenseAttachment memo = insertAt(QDateTime(QDate(2025, 3, 10), QTime(9, 0)), "expense-1", "memo_x.jpg");
    clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    awaitTask(store.softDelete(memo));
    EXPECT_FALSE(QFileInfo::exists(receipts + "/memo_x.jpg"));
    EXPECT_FALSE(QFileInfo::exists(receipts + "/thumbs/memo_x.jpg"));
    clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(11, 0)));
    // Puts both files back, so the second delete has something to remove and its cleanup can be
    // seen.
    writeMemo("memo_x.jpg");
    awaitTask(store.softDelete(memo));
    // The second delete ran at 11:00, yet the row keeps the 10:00 of the first.
    EXPECT_EQ(database->queryValue("SELECT deleted_at FROM expense_attachments WHERE id = ?", {memo.id}).toString(),
              "2025-03-10T10:00:00.000");
    EXPECT_EQ(push.deletePushes(), 2);
    EXPECT_FALSE(QFileInfo::exists(receipts + "/memo_x.jpg"));
    // Both deletes are pushed, but they share a single entry in the queue of pending deletes.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = 'sync_expense_attachments' AND cloud_id = ?",
                                   {memo.id}).toInt(), 1);

    // A name that is not a bare file name, or none at all, touches no file.
    writeMemo("kept.jpg");
    // The first name leads back to the very file just written, so the file survives only if names
    // with a path are turned down.
    for (const std::optional<QString>& name : {std::optional<QString>("../receipts/kept.jpg"), std::optional<QString>()}) {
        ExpenseAttachment odd = memo;
        odd.fileName = name;
        awaitTask(store.softDelete(odd));
        EXPECT_TRUE(QFileInfo::exists(receipts + "/kept.jpg"));
    }
}

TEST_F(ExpenseAttachmentTest, RowsReadWithTheirFallbacks) {
    // A row with no id takes its cloud_id instead, a missing type becomes "memo", a missing
    // expense id becomes empty text, and a time that cannot be read is left out.
    const ExpenseAttachment fromCloud = ExpenseAttachment::fromMap(
        Row{{"cloud_id", "c-1"}, {"file_name", "f.jpg"}, {"created_at", "not a time"}, {"group_id", "g"}});
    EXPECT_EQ(fromCloud.id, "c-1");
    EXPECT_EQ(fromCloud.type, "memo");
    EXPECT_EQ(fromCloud.expenseCloudId, "");
    EXPECT_FALSE(fromCloud.createdAt);
    EXPECT_EQ(fromCloud.groupId, QString("g"));
    // The fallbacks have a limit: a row that carries nothing but a type is an error.
    EXPECT_ANY_THROW(ExpenseAttachment::fromMap(Row{{"type", "memo"}}));
    // The group id was read above but is not written back, and neither is a separate cloud_id.
    EXPECT_EQ(fromCloud.toMap().columns(),
              (QStringList{"id", "expense_cloud_id", "type", "file_name", "created_at", "updated_at"}));
}

TEST_F(ExpenseAttachmentTest, TheProviderGivesThePersonalStoreForNoOrAnEmptyGroup) {
    ProviderContainer container;
    for (const LedgerRef& ledger : {LedgerRef::personal(), LedgerRef::shared("")})
        EXPECT_TRUE(std::dynamic_pointer_cast<ExpenseAttachmentDataSource>(container.read(expenseAttachmentStoreProvider(ledger))));
    const auto shared = container.read(expenseAttachmentStoreProvider(LedgerRef::shared("group-1")));
    // A real group id gives another kind of store, and reading from it fails in this bare
    // container.
    EXPECT_FALSE(std::dynamic_pointer_cast<ExpenseAttachmentDataSource>(shared));
    EXPECT_ANY_THROW(awaitTask(shared->getByExpense("x")));
}

}  // namespace
}  // namespace quillet::test
