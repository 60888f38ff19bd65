/*
 * Checks how expense images and their upload markers are stored in the cloud: paths for each kind
 * of owner, bytes in the bucket and timestamps on the rows. A scope, personal or shared, decides
 * the folder prefix, the tables and the owner column, and the storage picks it by the group id it
 * is given. The request log of the fixture's backend shows that refused calls send nothing, which
 * a return value alone could not prove.
 */
#include "features/sync/data/expense_image_cloud_storage.h"

#include "support/log_capture.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

class ExpenseImageCloudStorageTest : public test::SyncTestBase {};

TEST_F(ExpenseImageCloudStorageTest, ScopesNameThePathsAndTables) {
    const auto personal = ExpenseImageScope::personal(QStringLiteral("U"));
    EXPECT_EQ(personal.originalPath(QStringLiteral("C")), QStringLiteral("U/C/original.jpg"));
    EXPECT_EQ(personal.allPaths(QStringLiteral("C")), (QStringList{"U/C/original.jpg", "U/C/thumb.jpg"}));
    EXPECT_EQ(personal.expensesTable, QStringLiteral("sync_expenses"));
    // The leading `g/` keeps the folders of groups apart from those of users: `g/G/C` and `G/C`
    // differ even if a group and a user had the same id.
    const auto shared = ExpenseImageScope::shared(QStringLiteral("G"));
    EXPECT_EQ(shared.originalPath(QStringLiteral("C")), QStringLiteral("g/G/C/original.jpg"));
    EXPECT_EQ(shared.thumbPath(QStringLiteral("C")), QStringLiteral("g/G/C/thumb.jpg"));
    EXPECT_EQ(shared.expensesTable, QStringLiteral("sync_shared_expenses"));
    EXPECT_EQ(shared.attachmentsTable, QStringLiteral("sync_shared_expense_attachments"));
    EXPECT_EQ(shared.ownerColumn, QStringLiteral("group_id"));

    ExpenseImageCloudStorage storage(*client);
    EXPECT_EQ(storage.scope(QString())->prefix, userId);  // an empty group id is the personal scope
    EXPECT_EQ(storage.scope(QStringLiteral("G"))->prefix, QStringLiteral("g/G"));
}

TEST_F(ExpenseImageCloudStorageTest, UploadAndDownloadRoundTripInTheBucket) {
    ExpenseImageCloudStorage storage(*client);
    // The two thumbs differ in content, so the download can tell which upload was kept.
    const QByteArray original("original-bytes"), thumb1("thumb-1"), thumb2("thumb-2");
    EXPECT_TRUE(await(storage.uploadExpenseImage(QStringLiteral("C1"), QStringLiteral("original.jpg"), original)));
    EXPECT_TRUE(await(storage.uploadExpenseImage(QStringLiteral("C1"), QStringLiteral("thumb.jpg"), thumb1)));
    // A second upload to the same path has to succeed and replace the first. The download then
    // gives `thumb-2`, and the folder lists two files, not three.
    EXPECT_TRUE(await(storage.uploadExpenseImage(QStringLiteral("C1"), QStringLiteral("thumb.jpg"), thumb2)));

    EXPECT_EQ(await(storage.downloadExpenseImage(QStringLiteral("C1"), QStringLiteral("original.jpg"))), original);
    EXPECT_EQ(await(storage.downloadExpenseImage(QStringLiteral("C1"), QStringLiteral("thumb.jpg"))), thumb2);
    // Lists the folder through the client itself, so the path made of user id and cloud id is
    // checked without the storage's own path code.
    const auto listed = await(client->storage(ExpenseImageCloudStorage::bucket).list(userId + QStringLiteral("/C1")));
    EXPECT_EQ(listed.size(), 2u);

    await(storage.deleteExpenseImage(QStringLiteral("C1")));
    // Capturing starts after the delete, so the log line belongs to the download. A missing image
    // gives an empty result and a log entry, not an exception.
    test::LogCapture logs;
    EXPECT_FALSE(await(storage.downloadExpenseImage(QStringLiteral("C1"), QStringLiteral("original.jpg"))).has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("[ExpenseImageCloud] download failed: ")));
}

TEST_F(ExpenseImageCloudStorageTest, NamesFromOutsideCannotLeaveTheOwnersFolder) {
    ExpenseImageCloudStorage storage(*client);
    // Setting up the client may have sent requests, so the log is emptied to count just the calls
    // of this test.
    backend().requestLog().clear();
    // `..` is tried in both parts that form the path, first in the file name and then in the cloud
    // id.
    EXPECT_FALSE(await(storage.uploadExpenseImage(QStringLiteral("C1"), QStringLiteral("../other/original.jpg"), "x")));
    EXPECT_FALSE(await(storage.uploadExpenseImage(QStringLiteral(".."), QStringLiteral("original.jpg"), "x")));
    EXPECT_EQ(backend().requestLog().entries().size(), 0u);
}

TEST_F(ExpenseImageCloudStorageTest, MarkersOnTheExpenseRow) {
    ExpenseImageCloudStorage storage(*client);
    // 09:30 at UTC+9 is 00:30 UTC on the same day, hence the expected `2024-03-01T00:30:00.000Z`.
    // The value has no zone of its own, so the test depends on running in that one.
    const QDateTime uploadedAt(QDate(2024, 3, 1), QTime(9, 30));  // local, UTC+9
    EXPECT_FALSE(await(storage.markExpenseImageUploaded(QStringLiteral("C2"), uploadedAt)));  // not pushed yet
    // Clearing succeeds without a row, as there is no marker to remove, while marking needs a row
    // to write to and reports false.
    EXPECT_TRUE(await(storage.clearExpenseImageMarker(QStringLiteral("C2"))));

    // The row starts with image_purged_at filled, so the check below can show that marking an
    // upload also sets it back to null.
    backend().writeRow(QStringLiteral("sync_expenses"), Json{{"user_id", toStd(userId)}, {"cloud_id", "C2"}, {"image_purged_at", "x"}});
    EXPECT_TRUE(await(storage.markExpenseImageUploaded(QStringLiteral("C2"), uploadedAt)));
    Json row = cloudRows(QStringLiteral("sync_expenses"))[0];
    EXPECT_EQ(row["image_uploaded_at"], "2024-03-01T00:30:00.000Z");
    EXPECT_TRUE(row["image_purged_at"].is_null());

    EXPECT_TRUE(await(storage.clearExpenseImageMarker(QStringLiteral("C2"))));
    row = cloudRows(QStringLiteral("sync_expenses"))[0];
    EXPECT_TRUE(row["image_uploaded_at"].is_null());

    // Attachments have a table of their own and are found by their own cloud id, here A1.
    backend().writeRow(QStringLiteral("sync_expense_attachments"), Json{{"user_id", toStd(userId)}, {"cloud_id", "A1"}});
    EXPECT_TRUE(await(storage.markAttachmentUploaded(QStringLiteral("A1"), uploadedAt)));
}

TEST_F(ExpenseImageCloudStorageTest, SignedOutNothingIsSent) {
    // A second client without a session; the fixture's own client is signed in.
    auto signedOut = newClient();
    ExpenseImageCloudStorage storage(*signedOut);
    backend().requestLog().clear();
    EXPECT_FALSE(storage.isAuthenticated());
    // Calls with and without group G are mixed, so both scopes are tried while signed out.
    EXPECT_FALSE(await(storage.uploadExpenseImage(QStringLiteral("C"), QStringLiteral("original.jpg"), "x", QStringLiteral("G"))));
    EXPECT_FALSE(await(storage.downloadExpenseImage(QStringLiteral("C"), QStringLiteral("original.jpg"))).has_value());
    // This call returns nothing to check, so the empty request log at the end is what proves that
    // it stayed local.
    await(storage.deleteExpenseImage(QStringLiteral("C"), QStringLiteral("G")));
    EXPECT_FALSE(await(storage.markExpenseImageUploaded(QStringLiteral("C"), QDateTime::currentDateTime())));
    EXPECT_FALSE(await(storage.clearExpenseImageMarker(QStringLiteral("C"), QStringLiteral("G"))));
    EXPECT_EQ(backend().requestLog().entries().size(), 0u);
}

}  // namespace
}  // namespace quillet
