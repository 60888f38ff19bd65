/*
 * Exercises the shared attachment repository against the development backend and compares its
 * answers with both the backend table and the local mirror table. Rows are mostly put into the
 * backend directly, so a read has to fetch them and bring the mirror in line before it answers.
 * When the backend fails, reads answer from the mirror instead, whereas a refused insert or delete
 * throws and leaves the mirror as it was. The last test needs no backend: it covers the deletion
 * of local image files, which accepts bare file names only.
 */
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"

#include "features/shared_ledger/shared_expense_test_env.h"
#include "models/expense_image_path_helper.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The backend's table. The mirror in the local database is shared_expense_attachments, without the
// sync_ prefix, so a test can change one side and leave the other alone.
const QString kAttachments = QStringLiteral("sync_shared_expense_attachments");

// The repository under test works on the base fixture's group through the client me, and the rows
// it inserts carry the user id of mine.
class SharedExpenseAttachmentTest : public test::SharedExpenseTestBase {
protected:
    // The base goes first, because group and me, which the repository is built from, belong to it.
    void SetUp() override {
        SharedExpenseTestBase::SetUp();
        store = std::make_unique<SharedExpenseAttachmentRepository>(group, ExpenseDatabase::instance(), me);
    }
    // A live row: deleted_at is null, and a test makes a soft-deleted one by overwriting that key.
    // No type is given, yet the reads report such rows with the type memo.
    Json attachmentRow(const QString& cloudId, const QString& expense, const QString& createdAt) {
        return Json{{"group_id", toStd(group)}, {"cloud_id", toStd(cloudId)},       {"expense_cloud_id", toStd(expense)},
                    {"file_name", "m.jpg"},     {"created_at", toStd(createdAt)},     {"deleted_at", nullptr},
                    {"created_by_user_id", toStd(mine->userId())}};
    }
    // Keeps the order of the list, so comparing its result checks the sorting as well as the
    // membership.
    QStringList idsOf(const QList<ExpenseAttachment>& attachments) {
        QStringList ids;
        for (const ExpenseAttachment& a : attachments) ids << a.id;
        return ids;
    }
    std::unique_ptr<SharedExpenseAttachmentRepository> store;
};

TEST_F(SharedExpenseAttachmentTest, ReadsRefreshTheirScopeAndFallBackToTheMirror) {
    // Clearing the log first ties the count below to the blank read alone: an id of nothing but
    // spaces gives an empty list without asking the backend.
    backend().requestLog().clear();
    EXPECT_TRUE(await(store->getByExpense(QStringLiteral("  "))).isEmpty());
    EXPECT_EQ(requests(), 0);

    // a-2 is written before the older a-1, so the expected a-1, a-2 can only come from sorting by
    // created_at. a-3 belongs to e-2 and must stay out of the read of e-1.
    backend().writeRow(kAttachments, attachmentRow(QStringLiteral("a-2"), QStringLiteral("e-1"), QStringLiteral("2025-03-02T00:00:00Z")));
    backend().writeRow(kAttachments, attachmentRow(QStringLiteral("a-1"), QStringLiteral("e-1"), QStringLiteral("2025-03-01T00:00:00Z")));
    backend().writeRow(kAttachments, attachmentRow(QStringLiteral("a-3"), QStringLiteral("e-2"), QStringLiteral("2025-03-01T12:00:00Z")));
    EXPECT_EQ(idsOf(await(store->getByExpense(QStringLiteral("e-1")))), (QStringList{QStringLiteral("a-1"), QStringLiteral("a-2")}));
    // A local-only row does not survive the next refresh; a row deleted elsewhere leaves.
    db().execute(QStringLiteral("INSERT INTO shared_expense_attachments (cloud_id, group_id, expense_cloud_id) VALUES ('a-local', ?, 'e-1')"),
                 {group});
    Json deleted = attachmentRow(QStringLiteral("a-2"), QStringLiteral("e-1"), QStringLiteral("2025-03-02T00:00:00Z"));
    deleted["deleted_at"] = "2025-03-05T00:00:00Z";
    backend().writeRow(kAttachments, deleted);
    EXPECT_EQ(idsOf(await(store->getByExpense(QStringLiteral("e-1")))), QStringList{QStringLiteral("a-1")});
    // The count has no deleted_at condition, so the local-only row must be really gone from the
    // mirror, not just marked as deleted.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments WHERE cloud_id = 'a-local'")).toInt(), 0);

    // Expenses come in the order of their oldest live memo: e-1 has a-1 at midnight on 1 March,
    // e-2 has a-3 at noon of the same day. The size is asserted before the list is indexed.
    const ExpenseAttachmentStore::Grouped grouped = await(store->getAllActiveGrouped());
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[0].first, QStringLiteral("e-1"));
    EXPECT_EQ(grouped[1].first, QStringLiteral("e-2"));

    // Offline: the mirror answers and the failure is logged.
    test::LogCapture log;
    // The fault covers the table's path and stays in force for both reads below. Neither read
    // throws; what tells the failure apart from a fresh answer is the log line, with its own
    // wording for the expense read and for the group read.
    backend().faults().inject({devbackend::FaultKind::serverError, {}, QStringLiteral("/rest/v1/sync_shared_expense_attachments"), 503});
    EXPECT_EQ(idsOf(await(store->getByExpense(QStringLiteral("e-1")))), QStringList{QStringLiteral("a-1")});
    EXPECT_TRUE(log.contains(QStringLiteral("[SharedAttachment] remote load failed: "))) << log.lines().join('\n').toStdString();
    EXPECT_EQ(await(store->getAllActiveGrouped()).size(), 2u);
    EXPECT_TRUE(log.contains(QStringLiteral("[SharedAttachment] group load failed: ")));
}

// A group of more memos than one chunk holds still becomes an exact copy.
TEST_F(SharedExpenseAttachmentTest, AGroupRefreshInChunksLeavesAnExactCopyOfTheBackend) {
    // Two full chunks and a partial third one. The number is even, and two memos share an expense,
    // so exactly memos / 2 groups are expected.
    const int memos = 2 * SharedExpenseAttachmentRepository::kRefreshRowsPerChunk + 200;
    backend().together([&] {
        // Memo 61, for example, is a-0061 of expense e-30 at second 01. The seconds start again
        // after 60 memos, so many rows share one created_at and the refresh has to cope with ties.
        for (int i = 0; i < memos; ++i)
            backend().writeRow(kAttachments, attachmentRow(QStringLiteral("a-%1").arg(i, 4, 10, QLatin1Char('0')),
                                                           QStringLiteral("e-%1").arg(i / 2),
                                                           QStringLiteral("2025-03-01T00:00:%1Z").arg(i % 60, 2, 10, QLatin1Char('0'))));
    });
    // The first read fills the mirror, so that the changes made next are applied over existing
    // rows and not into an empty table.
    ASSERT_EQ(await(store->getAllActiveGrouped()).size(), size_t(memos / 2));
    db().execute(QStringLiteral("INSERT INTO shared_expense_attachments (cloud_id, group_id, expense_cloud_id) VALUES ('a-local', ?, 'e-1')"),
                 {group});
    // The same cloud id as a row of this group, but under another group. Clearing or replacing by
    // cloud id alone would hit it; the refresh has to stay within its own group.
    db().execute(QStringLiteral("INSERT INTO shared_expense_attachments (cloud_id, group_id, expense_cloud_id) VALUES ('a-0001', 'g-other', 'e-0')"));
    // Memo 3 belongs to e-1, as 3 / 2 is 1. Its sibling a-0002 stays live, so e-1 does not drop
    // out of the grouped answer.
    Json deleted = attachmentRow(QStringLiteral("a-0003"), QStringLiteral("e-1"), QStringLiteral("2025-03-01T00:00:03Z"));
    deleted["deleted_at"] = "2025-03-05T00:00:00Z";
    backend().writeRow(kAttachments, deleted);
    // Keeps the expense and time that memo 1100 was created with (1100 / 2 = 550, 1100 % 60 = 20),
    // so that only the file name differs.
    Json edited = attachmentRow(QStringLiteral("a-1100"), QStringLiteral("e-550"), QStringLiteral("2025-03-01T00:00:20Z"));
    edited["file_name"] = "new.jpg";
    backend().writeRow(kAttachments, edited);

    const ExpenseAttachmentStore::Grouped grouped = await(store->getAllActiveGrouped());
    EXPECT_EQ(grouped.size(), size_t(memos / 2));
    // Several memos have the time 00:00:00, but the first group can only start with one of them,
    // and the fields checked here are the same for them all.
    const ExpenseAttachment& first = grouped.front().second.front();
    EXPECT_EQ(first.type, QStringLiteral("memo"));
    EXPECT_EQ(first.fileName, QStringLiteral("m.jpg"));
    EXPECT_EQ(first.groupId, group);
    EXPECT_EQ(first.createdAt, Instant::parse(u"2025-03-01T00:00:00Z"));
    // Deleted rows are counted here: the soft-deleted a-0003 stays in the mirror with its deletion
    // time, which is why the live count further down is one less.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments WHERE group_id = ?"), {group}).toInt(), memos);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments WHERE cloud_id = 'a-local'")).toInt(), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments WHERE group_id = 'g-other'")).toInt(), 1);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments WHERE group_id = ? AND deleted_at IS NULL"),
                              {group}).toInt(), memos - 1);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT file_name FROM shared_expense_attachments WHERE group_id = ? AND cloud_id = 'a-1100'"),
                              {group}).toString(), QStringLiteral("new.jpg"));
}

// The group read built in slices: every expense's memos stay together in
// their time order, across the slice boundary too, and the expenses come in
// the order of their first memo.
TEST_F(SharedExpenseAttachmentTest, AGroupReadOfMoreMemosThanASliceKeepsTheirOrderAndGrouping) {
    // Five rows more than a slice holds, so the read cannot finish in one.
    const int memos = SharedExpenseAttachmentRepository::kReadRowsPerSlice + 5;
    // Turns i into seconds after midnight: 3661 becomes 01:01:01. Within a day's 86400 seconds no
    // two memos share a time, so the expected order is exact.
    const auto createdAt = [](int i) {
        return QStringLiteral("2025-03-01T%1:%2:%3Z")
            .arg(i / 3600, 2, 10, QLatin1Char('0'))
            .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(i % 60, 2, 10, QLatin1Char('0'));
    };
    // Written newest first, so that the backend's order is not the answer's.
    backend().together([&] {
        // Taking i % 3 as the expense interleaves the three, so the memos of every expense lie on
        // both sides of the slice boundary.
        for (int i = memos - 1; i >= 0; --i)
            backend().writeRow(kAttachments, attachmentRow(QStringLiteral("a-%1").arg(i), QStringLiteral("e-%1").arg(i % 3), createdAt(i)));
    });
    const ExpenseAttachmentStore::Grouped grouped = await(store->getAllActiveGrouped());
    ASSERT_EQ(grouped.size(), 3u);
    // Memos 0, 1 and 2 are the first of e-0, e-1 and e-2, hence this order of the groups. Expense
    // 1 then holds a-1, a-4, a-7 and so on.
    for (int expense = 0; expense < 3; ++expense) {
        EXPECT_EQ(grouped[size_t(expense)].first, QStringLiteral("e-%1").arg(expense));
        QStringList expected;
        for (int i = expense; i < memos; i += 3) expected << QStringLiteral("a-%1").arg(i);
        EXPECT_EQ(idsOf(grouped[size_t(expense)].second), expected);
    }
    // The newest memo is read after the slice boundary, so this shows that rows of a later slice
    // get their fields filled like those of the first.
    const ExpenseAttachment& last = grouped[size_t((memos - 1) % 3)].second.back();
    EXPECT_EQ(last.createdAt, Instant::parse(createdAt(memos - 1)));
    EXPECT_EQ(last.fileName, QStringLiteral("m.jpg"));
    EXPECT_EQ(last.type, QStringLiteral("memo"));
}

TEST_F(SharedExpenseAttachmentTest, InsertsAndSoftDeletesGoToTheBackendFirst) {
    // The spaces around the expense id are trimmed before the row is sent; the returned attachment
    // carries the trimmed id.
    const ExpenseAttachment added = await(store->insert(QStringLiteral(" e-1 "), QStringLiteral("m1.jpg")));
    EXPECT_EQ(added.type, QStringLiteral("memo"));
    EXPECT_EQ(added.expenseCloudId, QStringLiteral("e-1"));
    std::vector<Json> rows = backend().rows(kAttachments);
    ASSERT_EQ(rows.size(), 1u);
    // The returned id is the backend row's cloud_id, so the caller can use it for a later delete.
    EXPECT_EQ(rows[0]["cloud_id"], toStd(added.id));
    EXPECT_EQ(rows[0]["created_by_user_id"], toStd(mine->userId()));

    // Signed out: the creator is sent as null (and the backend refuses the row).
    const Json anonymous = SharedExpenseAttachmentRepository::newRemoteRow(group, QStringLiteral(" e-1 "), QStringLiteral("m9.jpg"),
                                                                           std::nullopt, QStringLiteral("2025-03-10T00:00:00.000Z"));
    // The row is built by a static function, so the null creator and the trimmed expense id can be
    // checked without sending anything.
    EXPECT_TRUE(anonymous["created_by_user_id"].is_null());
    EXPECT_EQ(anonymous["expense_cloud_id"], "e-1");
    EXPECT_EQ(anonymous["type"], "memo");
    // Shares the local database with store but has a client that never signed in. A row it left
    // behind would show in the count below.
    SharedExpenseAttachmentRepository signedOut(group, ExpenseDatabase::instance(), std::shared_ptr<BackendClient>(newClient()));
    try {
        await(signedOut.insert(QStringLiteral("e-1"), QStringLiteral("m9.jpg")));
        // Reached only if the insert did not throw. It records a failure and goes on, so the test
        // still runs its later checks.
        ADD_FAILURE() << "the insert went through";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Failed to save shared attachment"))) << error.what();
    }
    // The one row is the successful insert from the start: a refused insert writes nothing to the
    // mirror.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments")).toInt(), 1);

    // Another member may not delete my memo: refused, the row stays live.
    auto member = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("member@example.com")));
    // The member joins the group first, so the refusal below is about whose memo it is and not
    // about a missing membership.
    await(member->acceptSharedInvite(await(mine->createSharedInvite(group))));
    // The empty owner makes this a pointer that does not own the client. member is declared
    // earlier and so outlives the repository that uses its client.
    SharedExpenseAttachmentRepository theirs(group, ExpenseDatabase::instance(),
                                             std::shared_ptr<BackendClient>(std::shared_ptr<void>(), &member->client()));
    try {
        await(theirs.softDelete(added));
        ADD_FAILURE() << "the delete went through";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("not_authorized: Failed to delete shared attachment"));
    }
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expense_attachments WHERE deleted_at IS NULL")).toInt(), 1);

    // Three deleted in their creation order.
    for (const char* createdAt : {"2025-03-03T00:00:00Z", "2025-03-01T00:00:00Z", "2025-03-02T00:00:00Z"})
        backend().writeRow(kAttachments, attachmentRow(QString::fromLatin1("b-") + QString::fromLatin1(createdAt).left(10),
                                                       QStringLiteral("e-3"), QString::fromLatin1(createdAt)));
    // Drops the earlier requests, so that the PATCH entries read below come from this delete
    // alone.
    backend().requestLog().clear();
    await(store->softDeleteByExpense(QStringLiteral("e-3")));
    QStringList order;
    // Takes the id out of the filter: the text after cloud_id=eq. up to the next ampersand, such
    // as b-2025-03-01. One PATCH is sent for a memo, so the log shows the order.
    for (const auto& entry : backend().requestLog().entries())
        if (entry.method == "PATCH") order << entry.query.section(QStringLiteral("cloud_id=eq."), 1).section(QLatin1Char('&'), 0, 0);
    EXPECT_EQ(order, (QStringList{QStringLiteral("b-2025-03-01"), QStringLiteral("b-2025-03-02"), QStringLiteral("b-2025-03-03")}));
    EXPECT_TRUE(await(store->getByExpense(QStringLiteral("e-3"))).isEmpty());
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A peer's row may name any path: only a bare name of the receipts folder
// (and its thumbnail) is deleted; anything else is logged and kept.
TEST(SharedExpenseAttachmentFiles, OnlyBareNamesOfTheReceiptsFolderAreDeleted) {
    test::DatabaseTestEnv env;
    const QString receipts = *ExpenseImagePathHelper::receiptsFolder();
    // mkpath creates the missing parents too, so this one call makes both the receipts folder and
    // its thumbs folder.
    QDir().mkpath(receipts + QStringLiteral("/thumbs"));
    // The assertion needs a function returning void, and when it fails it leaves only the lambda,
    // not the test.
    const auto touch = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    };
    // Lies next to the receipts folder. Seen from inside that folder, ../a.jpg and
    // receipts/../../a.jpg both lead to this very file, so its survival proves that they were not
    // followed.
    const QString outside = QFileInfo(receipts).absolutePath() + QStringLiteral("/a.jpg");
    touch(outside);
    test::LogCapture log;
    for (const QString& named : {outside, QStringLiteral("../a.jpg"), QStringLiteral("receipts/../../a.jpg"), QStringLiteral("/home/x/a.jpg")}) {
        SharedExpenseAttachmentRepository::deleteLocalFiles(named);
        EXPECT_TRUE(log.contains(named)) << named.toStdString();
    }
    EXPECT_TRUE(QFile::exists(outside));

    touch(receipts + QStringLiteral("/m.jpg"));
    touch(receipts + QStringLiteral("/thumbs/m.jpg"));
    touch(receipts + QStringLiteral("/only.jpg"));
    SharedExpenseAttachmentRepository::deleteLocalFiles(QStringLiteral("m.jpg"));
    // A missing thumbnail must not keep the image itself from being deleted, and the null name on
    // the next line must simply do nothing.
    SharedExpenseAttachmentRepository::deleteLocalFiles(QStringLiteral("only.jpg"));  // no thumbnail
    SharedExpenseAttachmentRepository::deleteLocalFiles(QString());
    EXPECT_FALSE(QFile::exists(receipts + QStringLiteral("/m.jpg")));
    EXPECT_FALSE(QFile::exists(receipts + QStringLiteral("/thumbs/m.jpg")));
    EXPECT_FALSE(QFile::exists(receipts + QStringLiteral("/only.jpg")));
}

}  // namespace
}  // namespace quillet
