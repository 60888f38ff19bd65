/*
 * Runs a shared expense repository against a fake backend and a local database, and checks what
 * its writes leave in three places: the backend rows, the local mirror and the group's activity
 * list. The tests go from saves refused before any write, through single, edited and moved saves
 * and installment series, to deletes and the payment method figures read from the mirror. Request
 * counts add up over a test, so a step that measures traffic clears the backend's request log
 * first. File and attachment cleanup finishes after a delete has returned, so the tests run the
 * event loop before judging it.
 */
#include "features/shared_ledger/data/shared_expense_repository_impl.h"

#include "features/shared_ledger/shared_expense_test_env.h"
#include "features/payment_method/data/shared_payment_method_repository.h"
#include "models/expense_image_path_helper.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

// Creates missing parent folders first, because QFile does not. The ASSERT works only since the
// function returns void; on failure it leaves this helper, not the calling test.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
}

class SharedExpenseWritesTest : public test::SharedExpenseTestBase {
protected:
    // Counts requests, not rows: a series of three payments sent together adds 1.
    int remoteWrites() {
        return backend().requestLog().count("POST", QStringLiteral("/rest/v1/sync_shared_expenses")) +
               backend().requestLog().count("PATCH", QStringLiteral("/rest/v1/sync_shared_expenses"));
    }
    int expenseReads() { return backend().requestLog().count("GET", QStringLiteral("/rest/v1/sync_shared_expenses")); }
    // A saved expense of mine: its local id and cloud id.
    std::pair<qint64, QString> saved(SharedExpense expense) {
        // EXPECT rather than ASSERT, as ASSERT cannot be used in a function that returns a value.
        // The cloud id is read back from the mirror because saveExpense returns just the local id.
        const Result<qint64> id = await(repository->saveExpense(std::move(expense)));
        EXPECT_TRUE(id.isSuccess()) << id.message().toStdString();
        return {id.value(), db().queryValue(QStringLiteral("SELECT cloud_id FROM shared_expenses WHERE id = ?"), {id.value()}).toString()};
    }
    QStringList activityActions() {
        QStringList actions;
        for (const Json& row : activity()) actions << jsonString(row["action"]);
        return actions;
    }
};

TEST_F(SharedExpenseWritesTest, RefusedSavesWriteNothing) {
    // The category exists but carries a deletion time, so the repository has to treat a
    // soft-deleted category as not found.
    backend().writeRow(QStringLiteral("sync_shared_categories"),
                       Json{{"group_id", toStd(group)}, {"cloud_id", "c-gone"}, {"name", "Gone"}, {"deleted_at", "2025-01-01T00:00:00Z"}});
    // An expense that the backend holds only as deleted. It never enters the mirror, and it is the
    // one remote row still there at the end of the test.
    Json deletedElsewhere = remoteRow(QStringLiteral("e-deleted"), 1'741'000'000'000LL);
    deletedElsewhere["deleted_at"] = "2025-03-01T00:00:00Z";
    putRemote(deletedElsewhere);

    // Each change is applied to a fresh valid expense, so the expected message comes from the
    // field it spoils. The first case spoils two fields on purpose, to fix the order in which they
    // are checked.
    struct Case {
        const char* name;
        std::function<void(SharedExpense&)> change;
        QString message;
        bool move = false;
    };
    const Case cases[] = {
        {"blank store beats a bad amount", [](SharedExpense& e) { e.store = QStringLiteral("  "); e.amount = 0; },
         QStringLiteral("Shared expense store is required")},
        {"amount", [](SharedExpense& e) { e.amount = -1; }, QStringLiteral("Shared expense amount must be positive")},
        {"group", [](SharedExpense& e) { e.groupId = QStringLiteral(" "); }, QStringLiteral("Shared group id is required")},
        {"category", [](SharedExpense& e) { e.sharedCategoryId.clear(); }, QStringLiteral("Shared category id is required")},
        {"creator", [](SharedExpense& e) { e.createdByUserId = QStringLiteral(" "); }, QStringLiteral("Shared expense creator is required")},
        {"category deleted on the backend", [](SharedExpense& e) { e.sharedCategoryId = QStringLiteral("c-gone"); },
         QStringLiteral("Shared category not found")},
        {"edit of an expense another member deleted", [](SharedExpense& e) { e.id = 41; e.cloudId = QStringLiteral("e-deleted"); },
         QStringLiteral("Shared expense not found")},
        {"edit of a row without a cloud id", [](SharedExpense& e) { e.id = 42; }, QStringLiteral("Shared expense not found")},
        {"moved record with a local id", [](SharedExpense& e) { e.id = 43; e.cloudId = QStringLiteral("e-moved"); },
         QStringLiteral("Moved expense must be a new record"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().requestLog().clear();
        SharedExpense expense = newExpense();
        c.change(expense);
        // Both calls return the local id on success. The moved case must go through
        // saveMovedExpense, since a non-zero local id is refused there but means an edit in
        // saveExpense.
        const Result<qint64> result = await(c.move ? repository->saveMovedExpense(expense) : repository->saveExpense(expense));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.message(), c.message);
        EXPECT_EQ(remoteWrites(), 0);
        // The two "not found" answers depend on rows the backend holds, so reads are allowed
        // there. Any other refusal must come from the fields alone, without a single request.
        const bool validated = c.message != QLatin1String("Shared category not found") && c.message != QLatin1String("Shared expense not found");
        if (validated) EXPECT_EQ(requests(), 0);
    }
    EXPECT_EQ(localCount(), 0);
    EXPECT_EQ(remoteRows().size(), 1u);
    EXPECT_TRUE(activity().empty());
}

TEST_F(SharedExpenseWritesTest, SavesWriteTheBackendThenTheMirrorThenTheActivity) {
    // The padding shows that the store name is trimmed before it is written: both the backend and
    // the mirror must hold "Mart".
    SharedExpense expense = newExpense(QStringLiteral("  Mart  "));
    expense.memo = QStringLiteral("memo");
    const auto [localId, cloudId] = saved(expense);
    EXPECT_EQ(QUuid::fromString(cloudId).version(), QUuid::Random);
    std::vector<Json> rows = remoteRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["store"], "Mart");
    EXPECT_EQ(rows[0]["updated_by_user_id"], toStd(mine->userId()));
    EXPECT_EQ(rows[0]["source_device"], "desktop");
    // All conditions sit in one query, so a count of 1 proves that a single row meets them
    // together. is_dirty = 0 marks the mirror row as already in step with the backend.
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND store = 'Mart' AND is_dirty = 0 AND source_device = 'desktop' AND cloud_id = ?"),
                         {localId, cloudId}),
              1);

    // An edit keeps the row and its creation time.
    SharedExpense edit = *await(repository->getById(group, localId)).value();
    edit.amount = 5000;
    backend().requestLog().clear();
    EXPECT_EQ(await(repository->saveExpense(edit)).value(), localId);
    EXPECT_EQ(expenseReads(), 1);  // the remote-editable check
    rows = remoteRows();
    // Still one row: the edit has to update by cloud id, not insert a second expense.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["amount"], 5000.0);

    // A move arrives with its cloud id and is written unchecked, twice onto one row.
    SharedExpense moved = newExpense(QStringLiteral("Moved"));
    moved.cloudId = QStringLiteral("e-moved");
    backend().requestLog().clear();
    const Result<qint64> first = await(repository->saveMovedExpense(moved));
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    EXPECT_EQ(expenseReads(), 0);
    // Repeating the move returns the same local id, so a retry after an unclear failure makes no
    // duplicate.
    EXPECT_EQ(await(repository->saveMovedExpense(moved)).value(), first.value());
    // One row for "Mart" and one for "Moved", although the move was saved twice.
    EXPECT_EQ(remoteRows().size(), 2u);
    // Activity follows calls, not rows: the repeated move adds a second "moved_in" even though it
    // lands on the existing row.
    EXPECT_EQ(activityActions(), (QStringList{QStringLiteral("added"), QStringLiteral("edited"), QStringLiteral("moved_in"),
                                              QStringLiteral("moved_in")}));
}

TEST_F(SharedExpenseWritesTest, SeriesAreOneRequestOneTransactionAndNoActivity) {
    QList<SharedExpense> series;
    for (int i = 1; i <= 3; ++i) {
        SharedExpense payment = newExpense(QStringLiteral("Laptop"), 100);
        payment.isInstallment = true;
        payment.installmentMonths = 3;
        payment.installmentCurrent = i;
        payment.installmentGroupId = QStringLiteral("i-1");
        series.append(payment);
    }
    // Only the middle payment differs, so checking just the first payment's group would miss it.
    // The blank store in the third likewise needs the whole series checked before anything is
    // sent.
    QList<SharedExpense> mixed = series;
    mixed[1].groupId = QStringLiteral("g-other");
    QList<SharedExpense> blankThird = series;
    blankThird[2].store = QStringLiteral(" ");
    backend().requestLog().clear();
    EXPECT_EQ(await(repository->saveInstallmentSeries(mixed)).message(), QStringLiteral("Shared installment series must target a single group"));
    EXPECT_EQ(await(repository->saveInstallmentSeries(blankThird)).message(), QStringLiteral("Shared expense store is required"));
    EXPECT_EQ(await(repository->saveInstallmentSeries({})).message(), QStringLiteral("Shared installment series is empty"));
    EXPECT_EQ(requests(), 0);

    // A mirror row first, so the first payment's id is not 1 (a count would be 3).
    db().execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date) "
                                "VALUES ('g-x', 'c', 'u', 'x', 1, 0)"));
    backend().requestLog().clear();
    const Result<qint64> first = await(repository->saveInstallmentSeries(series));
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    // The filler row takes id 1 and the payments follow from 2, so 2 is the first payment's id.
    EXPECT_EQ(first.value(), 2);
    EXPECT_EQ(remoteWrites(), 1);
    EXPECT_EQ(remoteRows().size(), 3u);
    EXPECT_EQ(localCount(QStringLiteral("installment_group_id = 'i-1' AND deleted_at IS NULL")), 3);
    EXPECT_TRUE(activity().empty());

    // The padded id must be trimmed to match "i-1". The value returned is the number of payments
    // deleted, here 3.
    EXPECT_EQ(await(repository->deleteInstallmentSeries(group, QStringLiteral(" i-1 "))).value(), 3);
    EXPECT_EQ(localCount(QStringLiteral("installment_group_id = 'i-1' AND deleted_at IS NULL")), 0);
    // Nothing is left to delete, which counts as success with 0, so repeating the call is
    // harmless.
    const Result<int> again = await(repository->deleteInstallmentSeries(group, QStringLiteral("i-1")));
    ASSERT_TRUE(again.isSuccess()) << again.message().toStdString();
    EXPECT_EQ(again.value(), 0);
    EXPECT_EQ(await(repository->deleteInstallmentSeries(group, QStringLiteral(" "))).message(),
              QStringLiteral("Installment group id is required"));
}

TEST_F(SharedExpenseWritesTest, APlainMemberCannotDeleteAnothersSeries) {
    auto member = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("member@example.com")));
    // The invite makes the second account a member of the group, so the refusal below is about its
    // role and not about being a stranger.
    await(member->acceptSharedInvite(await(mine->createSharedInvite(group))));
    for (int i = 1; i <= 2; ++i) {
        Json row = remoteRow(QStringLiteral("e-s%1").arg(i), 1'741'000'000'000LL);
        row["installment_group_id"] = "i-9";
        putRemote(row);
    }
    // An aliasing shared_ptr with an empty owner: it points at the client without owning it. The
    // simulator must outlive the repository, which holds because it is declared first and so
    // destroyed last.
    auto theirs = makeRepository(std::shared_ptr<BackendClient>(std::shared_ptr<void>(), &member->client()));
    const Result<int> refused = await(theirs->deleteInstallmentSeries(group, QStringLiteral("i-9")));
    EXPECT_EQ(refused.message(), QStringLiteral("not_authorized: Failed to delete shared installment series"));
    // A refused series delete must leave every payment alive, not just some of them.
    for (const Json& row : remoteRows()) EXPECT_TRUE(row["deleted_at"].is_null());
}

TEST_F(SharedExpenseWritesTest, DeletesFollowTheBackendAndCleanUpWithoutWaiting) {
    const QString receipts = *ExpenseImagePathHelper::receiptsFolder();
    touch(receipts + QStringLiteral("/r1.jpg"));
    SharedExpense withImage = newExpense(QStringLiteral("Photo"));
    withImage.imagePath = receipts + QStringLiteral("/r1.jpg");
    const auto [photoId, photoCloud] = saved(withImage);
    // The attachment is written to the backend only, so cleanup has to find it through the
    // expense's cloud id rather than in the mirror.
    backend().writeRow(QStringLiteral("sync_shared_expense_attachments"),
                       Json{{"group_id", toStd(group)}, {"cloud_id", "a-1"}, {"expense_cloud_id", toStd(photoCloud)},
                            {"file_name", "memo1.jpg"}, {"created_at", "2025-03-01T00:00:00Z"}, {"deleted_at", nullptr}});
    touch(receipts + QStringLiteral("/memo1.jpg"));

    // With none, the delete is not recorded, so the activity list checked below still holds just
    // the "added" from the save.
    ASSERT_TRUE(await(repository->deleteExpense(group, photoId, SharedDeleteActivity::none)).isSuccess());
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND deleted_at IS NOT NULL"), {photoId}), 1);
    EXPECT_FALSE(remoteRows()[0]["deleted_at"].is_null());
    // deleteExpense returns before the files are gone. Checking at once could fail, so the event
    // loop runs until both the expense's own image and the attachment's file have disappeared.
    EXPECT_TRUE(test::processEventsUntil([&] {
        return !QFile::exists(receipts + QStringLiteral("/r1.jpg")) && !QFile::exists(receipts + QStringLiteral("/memo1.jpg"));
    }));
    EXPECT_TRUE(test::processEventsUntil([&] {
        return !backend().rows(QStringLiteral("sync_shared_expense_attachments"))[0]["deleted_at"].is_null();
    }));
    EXPECT_EQ(activityActions(), QStringList{QStringLiteral("added")});
    // The mirror row still exists but is marked deleted, and a second delete must treat it as
    // absent.
    EXPECT_EQ(await(repository->deleteExpense(group, photoId)).message(), QStringLiteral("Shared expense not found"));

    // Deleted elsewhere already: success, no activity, no file deleted.
    touch(receipts + QStringLiteral("/r2.jpg"));
    SharedExpense second = newExpense(QStringLiteral("Second"));
    second.imagePath = receipts + QStringLiteral("/r2.jpg");
    const auto [secondId, secondCloud] = saved(second);
    // Deletes through the client, bypassing the repository, so the mirror still shows the expense
    // as live when deleteExpense is called.
    await(mine->softDeleteShared(QString::fromLatin1(kExpenses), group, secondCloud));
    ASSERT_TRUE(await(repository->deleteExpense(group, secondId)).isSuccess());
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND deleted_at IS NOT NULL"), {secondId}), 1);
    // The condition is never true, so this just runs events for the whole timeout. Without it the
    // file check would pass merely because a wrong cleanup had not started yet.
    test::processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(QFile::exists(receipts + QStringLiteral("/r2.jpg")));

    // Gone from the backend: success and hidden.
    const auto [goneId, goneCloud] = saved(newExpense(QStringLiteral("Gone")));
    // Removes the row outright, unlike the soft delete above, so the backend has nothing left to
    // mark.
    for (const Json& row : remoteRows())
        if (row["cloud_id"] == toStd(goneCloud)) backend().deleteRow(QString::fromLatin1(kExpenses), row);
    ASSERT_TRUE(await(repository->deleteExpense(group, goneId)).isSuccess());
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND deleted_at IS NOT NULL"), {goneId}), 1);

    // A plain delete records it; a move out records that.
    const auto [plainId, plainCloud] = saved(newExpense(QStringLiteral("Plain")));
    const auto [movedId, movedCloud] = saved(newExpense(QStringLiteral("Moving")));
    ASSERT_TRUE(await(repository->deleteExpense(group, plainId)).isSuccess());
    ASSERT_TRUE(await(repository->deleteExpense(group, movedId, SharedDeleteActivity::movedOut)).isSuccess());
    const QStringList actions = activityActions();
    ASSERT_GE(actions.size(), 2);
    // Only the last two entries are compared, since earlier saves in this test have filled the
    // list before them.
    EXPECT_EQ(actions.mid(actions.size() - 2), (QStringList{QStringLiteral("deleted"), QStringLiteral("moved_out")}));
}

// A peer's row may name any path: only a bare name in the receipts folder is deleted.
TEST_F(SharedExpenseWritesTest, ADeleteRemovesOnlyFilesOfTheReceiptsFolder) {
    const QString receipts = *ExpenseImagePathHelper::receiptsFolder();
    // Sits beside the receipts folder, not in it. Seen from that folder, both "../a.jpg" and
    // "receipts/../../a.jpg" lead to this same file.
    const QString outside = QFileInfo(receipts).absolutePath() + QStringLiteral("/a.jpg");
    touch(outside);
    test::LogCapture log;
    // The order matters: the log is kept across rounds and the third name contains the second, so
    // swapping them would let the wait for "../a.jpg" end on the earlier round's entry.
    for (const QString& named : {outside, QStringLiteral("../a.jpg"), QStringLiteral("receipts/../../a.jpg"), QStringLiteral("/home/x/a.jpg")}) {
        SCOPED_TRACE(named.toStdString());
        const QString cloudId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Json row = remoteRow(cloudId, 1'741'000'000'000LL);
        row["image_path"] = toStd(named);
        putRemote(row);
        // The row exists only on the backend so far. Reading the month brings it into the mirror,
        // which gives it the local id that deleteExpense needs; the range must cover the row's
        // date.
        ASSERT_TRUE(await(repository->getExpenses(group, QDate(2025, 3, 1), QDate(2025, 3, 31))).isSuccess());
        const qint64 id = db().queryValue(QStringLiteral("SELECT id FROM shared_expenses WHERE cloud_id = ?"), {cloudId}).toLongLong();
        ASSERT_TRUE(await(repository->deleteExpense(group, id)).isSuccess());
        // The logged name shows that cleanup has reached this path. Only then does the file's
        // survival prove anything.
        EXPECT_TRUE(test::processEventsUntil([&] { return log.contains(named); }));
        EXPECT_TRUE(QFile::exists(outside));
    }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The shared payment methods count and sum what the mirror now holds.
TEST_F(SharedExpenseWritesTest, PaymentMethodFiguresFollowTheMirroredExpenses) {
    SharedExpense paid = newExpense(QStringLiteral("Card"), 3000);
    paid.paymentMethodId = QStringLiteral("pm-1");
    // Saving through the expense repository fills the mirror that the payment method repository
    // reads next.
    const auto [paidId, paidCloud] = saved(paid);
    SharedPaymentMethodRepository methods(me, ExpenseDatabase::instance(), group);
    EXPECT_EQ(await(methods.countReferencingExpenses(QStringLiteral("pm-1"))).value(), 1);
    EXPECT_EQ(await(methods.sumForMethod(QStringLiteral("pm-1"), QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                         QDateTime(QDate(2025, 3, 31), QTime(23, 59))))
                  .value(),
              3000.0);
    // A deleted expense stays in the mirror as a marked row, so the count drops from 1 to 0 only
    // if such rows are left out.
    ASSERT_TRUE(await(repository->deleteExpense(group, paidId)).isSuccess());
    EXPECT_EQ(await(methods.countReferencingExpenses(QStringLiteral("pm-1"))).value(), 0);
}

}  // namespace
}  // namespace quillet
