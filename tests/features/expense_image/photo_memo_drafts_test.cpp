/*
 * Checks what happens to draft photo memos, both their rows and their files, when an expense entry
 * is saved or abandoned. Each test gives names to a PhotoMemoDrafts, writes matching pictures,
 * then commits or discards and looks at the database and the receipts folder. Commits go through a
 * store that can be told to fail, while the checks read through a separate, real store over the
 * same database. Calling commit first changes what discardUnlessCommitted does: afterwards the
 * files of failed drafts stay.
 */
#include "image_views_test_env.h"

#include "base/error.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense_image/data/photo_memo_drafts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The personal store, failing the insert of the names the test lists.
class FailingAttachmentStore : public ExpenseAttachmentStore {
public:
    explicit FailingAttachmentStore(ExpenseAttachmentDataSource real) : _real(std::move(real)) {}
    // Set by a test before it commits; while empty, each insert goes through.
    QStringList failFor;
    QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString id) override { return _real.getByExpense(id); }
    QCoro::Task<Grouped> getAllActiveGrouped() override { return _real.getAllActiveGrouped(); }
    QCoro::Task<ExpenseAttachment> insert(QString expense, QString fileName) override {
        // Thrown before the real store is reached, so a failing name leaves no row behind. The
        // text is expected again in the log.
        if (failFor.contains(fileName)) throw Error(QStringLiteral("database is locked"));
        return _real.insert(expense, fileName);
    }
    QCoro::Task<void> softDelete(ExpenseAttachment attachment) override { return _real.softDelete(attachment); }
    QCoro::Task<void> softDeleteByExpense(QString id) override { return _real.softDeleteByExpense(id); }

private:
    ExpenseAttachmentDataSource _real;
};

// Puts the failing store in place of the one that commit looks up in the container.
class PhotoMemoDraftsTest : public ImageViewsTest {
protected:
    // Runs during SetUp, when the container is made; the member it hands out already exists by
    // then.
    std::vector<Override> extraOverrides() override {
        return {expenseAttachmentStoreProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> std::shared_ptr<ExpenseAttachmentStore> { return failing; })};
    }
    // Reads through the real store, so the names are what the database holds and not what commit
    // reported.
    QStringList storedNames(const QString& cloudId) {
        QStringList names;
        for (const ExpenseAttachment& memo : awaitTask(memoStore().getByExpense(cloudId))) names << *memo.fileName;
        return names;
    }
    // Shares the push target with memoStore(), and must outlive the container whose override
    // returns it.
    std::shared_ptr<FailingAttachmentStore> failing =
        std::make_shared<FailingAttachmentStore>(ExpenseAttachmentDataSource(ExpenseStoreContext{.pushTarget = [this] { return &rows; }}));
};

// The failure sits in the middle of three, which shows that commit goes on to memo_c.jpg after
// memo_b.jpg has thrown.
TEST_F(PhotoMemoDraftsTest, CommitsInOrderAndKeepsAFailingDraftWithItsFile) {
    PhotoMemoDrafts drafts;
    drafts.replace({"memo_a.jpg", "memo_b.jpg", "memo_c.jpg"});
    for (const QString& name : drafts.names()) writePicture(name);
    failing->failFor = {"memo_b.jpg"};
    LogCapture logs;

    const PhotoMemoCommitResult result = awaitTask(drafts.commit(*container, LedgerRef::personal(), QStringLiteral("expense-1")));

    EXPECT_EQ(result.attached, QStringList({"memo_a.jpg", "memo_c.jpg"}));
    EXPECT_EQ(result.failed, QStringList({"memo_b.jpg"}));
    EXPECT_EQ(storedNames("expense-1"), QStringList({"memo_a.jpg", "memo_c.jpg"}));
    // The failed one is still a draft, and closing the entry keeps its file.
    EXPECT_EQ(drafts.names(), QStringList({"memo_b.jpg"}));
    // A commit was tried, so this must not delete the file of the draft that is left.
    drafts.discardUnlessCommitted();
    EXPECT_TRUE(QFile::exists(receipts + "/memo_b.jpg"));
    EXPECT_TRUE(logs.contains(QString::fromUtf8("[ExpenseAttachment] draft 커밋 실패: database is locked")));
}

TEST_F(PhotoMemoDraftsTest, WithoutACloudIdNothingIsAttachedAndNothingLost) {
    PhotoMemoDrafts drafts;
    drafts.replace({"memo_a.jpg"});
    writePicture("memo_a.jpg");
    // With no cloud id there is no expense to attach to, so the draft is reported as failed
    // instead of being dropped silently.
    const PhotoMemoCommitResult result = awaitTask(drafts.commit(*container, LedgerRef::personal(), std::nullopt));
    EXPECT_TRUE(result.attached.isEmpty());
    EXPECT_EQ(result.failed, QStringList({"memo_a.jpg"}));
    drafts.discardUnlessCommitted();
    EXPECT_TRUE(QFile::exists(receipts + "/memo_a.jpg"));
}

// No commit takes place here, so discarding deletes the drafts' files. Two files must survive:
// keep.jpg, which was never a draft, and outside.jpg, whose draft name steps out of the receipts
// folder.
TEST_F(PhotoMemoDraftsTest, AnAbandonedEntryDeletesItsDraftFilesOnly) {
    PhotoMemoDrafts drafts;
    drafts.replace({"memo_a.jpg", "memo_b.jpg", "../outside.jpg"});
    writePicture("memo_a.jpg");
    writePicture("memo_b.jpg");
    writePicture("keep.jpg");
    const QString outside = writeOutside("outside.jpg");
    drafts.discardUnlessCommitted();
    EXPECT_FALSE(QFile::exists(receipts + "/memo_a.jpg"));
    EXPECT_FALSE(QFile::exists(receipts + "/memo_b.jpg"));
    EXPECT_TRUE(QFile::exists(receipts + "/keep.jpg"));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(drafts.names().isEmpty());
}

}  // namespace
}  // namespace quillet::test
