/*
 * Checks what a write to the expense store leaves behind: the row itself, the tombstones in
 * pending_deletes, the files in the receipts folder and the pushes sent out. A fake clock stands
 * still, so the stamped times can be compared as exact text. The fixture's source pushes to one
 * RecordingPushTarget, whose list keeps growing, so tests clear it before a step whose pushes they
 * count afresh. Refused and failed writes matter as much as good ones: they must leave rows
 * unchanged and, for the most part, push nothing.
 */
#include "expense_store_test_env.h"

#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/expense/data/expense_data_source.h"
#include "models/expense_image_path_helper.h"
#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

namespace quillet::test {
namespace {

class ExpenseWritesTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        receipts = openReceiptsFolder();
        // The same moment as the text in now, down to the millisecond; the two have to be changed
        // together.
        clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 30, 15, 250)));
    }

    // Without an argument the expense has no cloud id at all, which is not the same as an empty
    // one: only the first makes the store create an id. It carries no id and no times either.
    Expense lunch(std::optional<QString> cloudId = std::nullopt) {
        Expense expense;
        expense.store = "Lunch place";
        expense.amount = 9000;
        expense.categoryId = "food";
        expense.date = localMs(QDate(2025, 3, 10));
        expense.cloudId = cloudId;
        return expense;
    }
    // Reads deleted rows too, as it does not look at deleted_at. The row must exist, because the
    // result is dereferenced unchecked.
    Row stored(qint64 id) { return *database->queryFirst("SELECT * FROM expenses WHERE id = ?", {id}); }
    // A receipt in the folder with its thumbnail.
    void writeReceipt(const QString& name) {
        writeFile(receipts + "/" + name);
        writeFile(receipts + "/thumbs/" + name);
    }
    // True while either the receipt or its thumbnail is left, so expecting false demands that both
    // are gone. Tests that expect a receipt to stay check the two files one by one instead.
    bool receiptThere(const QString& name) {
        return QFileInfo::exists(receipts + "/" + name) || QFileInfo::exists(receipts + "/thumbs/" + name);
    }
    // Counts instead of asking whether there is one, so a tombstone queued twice would be noticed.
    int pendingDeletes(const QString& cloudId) {
        return database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = 'sync_expenses' AND cloud_id = ?", {cloudId})
            .toInt();
    }

    FakeClock clock;
    QString receipts;
    RecordingPushTarget push;
    // push stands above source, so it outlives it and the pointer the lambda returns stays valid.
    ExpenseDataSource source{ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}};
    const QString now = "2025-03-10T09:30:15.250";
};

TEST_F(ExpenseWritesTest, InsertStampsBothTimesKeepsOrCreatesTheCloudIdMarksDirtyAndPushes) {
    struct Case {
        std::optional<QString> cloudId;
        bool keepsIt;
    };
    // An empty cloud id counts as given and is stored as it is; only a missing one is replaced.
    const Case cases[] = {{"given-cloud-id", true}, {std::nullopt, false}, {"", true}};
    for (const Case& c : cases) {
        Expense expense = lunch(c.cloudId);
        // Times an Expense carries are replaced; one without any saves too.
        if (c.cloudId) expense.createdAt = Instant::parse(u"2020-01-01T00:00:00.000");
        push.pushes.clear();
        const qint64 id = awaitTask(source.insert(expense));
        const Row row = stored(id);
        EXPECT_EQ(row.value("created_at").toString(), now);
        EXPECT_EQ(row.value("updated_at").toString(), now);
        EXPECT_EQ(row.value("is_dirty").toInt(), 1);
        // A created id is checked by its length alone: 36 characters is a UUID with its hyphens
        // and without braces.
        if (c.keepsIt) EXPECT_EQ(row.value("cloud_id").toString(), *c.cloudId);
        else EXPECT_EQ(row.value("cloud_id").toString().size(), 36);
        ASSERT_EQ(push.pushes.size(), 1u);
        EXPECT_EQ(push.pushes[0].table, "expenses");
        EXPECT_EQ(push.pushes[0].row.value("id").toLongLong(), id);
        // The pushed row must carry the id that was stored, also when that id was created during
        // the insert.
        EXPECT_EQ(push.pushes[0].row.value("cloud_id"), row.value("cloud_id"));
    }
}

TEST_F(ExpenseWritesTest, UpdateKeepsCreationTimeAndCloudIdAndRefusesMissingOrDeletedRows) {
    // Starts clean and with old times, so the changes to updated_at and is_dirty can only come
    // from the update.
    const qint64 id = insertRow("Old", localMs(QDate(2025, 3, 9)),
                                {{"created_at", "2025-03-01T08:00:00.000"}, {"updated_at", "2025-03-01T08:00:00.000"},
                                 {"cloud_id", "stored-cloud"}, {"is_dirty", 0}});
    // Differs from the stored cloud id on purpose: the row keeps its own, whatever the edited
    // expense says.
    Expense edited = lunch("ignored-cloud");
    edited.id = id;  // no times: the edit screen may hand one over like this
    EXPECT_EQ(awaitTask(source.update(edited)), 1);
    Row row = stored(id);
    EXPECT_EQ(row.value("store").toString(), "Lunch place");
    EXPECT_EQ(row.value("created_at").toString(), "2025-03-01T08:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), now);
    EXPECT_EQ(row.value("cloud_id").toString(), "stored-cloud");
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    ASSERT_EQ(push.rowPushes(), 1);
    EXPECT_EQ(push.pushes[0].row.value("store").toString(), "Lunch place");

    push.pushes.clear();
    Expense withoutId = lunch();
    // An expense without an id is refused by a count of 0, not by an error, just like an id that
    // no row has.
    EXPECT_EQ(awaitTask(source.update(withoutId)), 0);
    Expense unknown = lunch();
    unknown.id = id + 100;
    EXPECT_EQ(awaitTask(source.update(unknown)), 0);

    const qint64 gone = insertRow("Gone", localMs(QDate(2025, 3, 9)),
                                  {{"deleted_at", "2025-03-05T10:00:00.000"}, {"updated_at", "2025-03-05T10:00:00.000"}});
    // An edit that arrives after the deletion must not bring the row back or touch its times,
    // since updated_at still has to tell when it was deleted.
    Expense stale = lunch();
    stale.id = gone;
    EXPECT_EQ(awaitTask(source.update(stale)), 0);
    row = stored(gone);
    EXPECT_EQ(row.value("store").toString(), "Gone");
    EXPECT_EQ(row.value("deleted_at").toString(), "2025-03-05T10:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), "2025-03-05T10:00:00.000");
    // Covers all three refused updates above, as the list was last cleared before the first of
    // them.
    EXPECT_TRUE(push.pushes.empty());
}

TEST_F(ExpenseWritesTest, ReceiptsFromOutsideAreCopiedInOnlyWhenNewlyChosen) {
    TempDir outside;
    const QString picked = writeFile(outside.path() + "/picked.jpg");
    struct Case {
        const char* name;
        std::optional<QString> imagePath;
        bool copied;
    };
    // Only the first case can be copied. For a missing file the path is kept instead of failing
    // the insert, and a bare name is already in the form the folder uses, so it is kept even
    // though no such file was written here.
    const Case cases[] = {
        {"a file outside the folder", picked, true},
        {"an outside file that is not there", outside.path() + "/missing.jpg", false},
        {"a bare name", QString("already.jpg"), false},
    };
    for (const Case& c : cases) {
        Expense expense = lunch();
        expense.imagePath = c.imagePath;
        const QString storedPath = stored(awaitTask(source.insert(expense))).value("imagePath").toString();
        if (c.copied) {
            // The copy gets a new name, so the stored value no longer says where the picked file
            // came from.
            EXPECT_TRUE(storedPath.startsWith("receipt_")) << c.name << " " << storedPath.toStdString();
            EXPECT_TRUE(QFileInfo(receipts + "/" + storedPath).isFile()) << c.name;
        } else {
            EXPECT_EQ(storedPath, *c.imagePath) << c.name;
        }
    }

    // A path that a row already holds (a peer's, say) is never read in by an edit.
    const QString foreign = writeFile(outside.path() + "/foreign.jpg");
    // Put in by SQL, so the row holds an outside path that never went through the copying. The
    // file does exist, which means that only the unchanged path keeps the update from reading it
    // in.
    const qint64 id = insertRow("Peer row", localMs(QDate(2025, 3, 9)), {{"imagePath", foreign}});
    // Counted before and after, because a copy made and then not used would leave no trace in the
    // row.
    const int filesBefore = int(QDir(receipts).entryList(QDir::Files).size());
    Expense edited = *source.getById(id);
    edited.amount = 1;
    EXPECT_EQ(awaitTask(source.update(edited)), 1);
    EXPECT_EQ(stored(id).value("imagePath").toString(), foreign);
    EXPECT_EQ(QDir(receipts).entryList(QDir::Files).size(), filesBefore);
}

TEST_F(ExpenseWritesTest, AReceiptGoesOnlyWhenNoExpenseAndNoQueuedItemUsesIt) {
    writeReceipt("shared.jpg");
    const qint64 first = insertRow("First", localMs(QDate(2025, 3, 9)), {{"imagePath", "shared.jpg"}});
    const qint64 second = insertRow("Second", localMs(QDate(2025, 3, 9)), {{"imagePath", "shared.jpg"}});
    // The second expense still uses the file, so the first removal has to leave both the receipt
    // and its thumbnail.
    EXPECT_EQ(source.remove(first), 1);
    EXPECT_TRUE(QFileInfo::exists(receipts + "/shared.jpg"));
    EXPECT_TRUE(QFileInfo::exists(receipts + "/thumbs/shared.jpg"));
    // Now no live expense names the file. The row deleted before does not hold on to it.
    EXPECT_EQ(source.remove(second), 1);
    EXPECT_FALSE(receiptThere("shared.jpg"));

    // A receipt batch item still names it.
    writeReceipt("queued.jpg");
    // The queue stores a full path while the expense stores a bare name, so the check has to see
    // that both mean the same file.
    database->execute("INSERT INTO batch_receipt_queue (id, image_path, captured_at, created_at) VALUES ('q1', ?, 1, 1)",
                      {QString(receipts + "/queued.jpg")});
    EXPECT_EQ(source.remove(insertRow("Queued", localMs(QDate(2025, 3, 9)), {{"imagePath", "queued.jpg"}})), 1);
    EXPECT_TRUE(QFileInfo::exists(receipts + "/queued.jpg"));

    // Stored values that are not a bare name never delete a file, even one
    // of the receipts folder with the same last segment.
    writeReceipt("kept.jpg");
    // An absolute path, a step to the parent folder and a subfolder, all ending in kept.jpg.
    // Cutting any of them down to the last segment would delete a receipt that the expense never
    // named.
    for (const QString& value : {QString("/elsewhere/receipts/kept.jpg"), QString("../kept.jpg"), QString("thumbs/kept.jpg")}) {
        EXPECT_EQ(source.remove(insertRow("Odd path", localMs(QDate(2025, 3, 9)), {{"imagePath", value}})), 1);
        EXPECT_TRUE(QFileInfo::exists(receipts + "/kept.jpg")) << value.toStdString();
        EXPECT_TRUE(QFileInfo::exists(receipts + "/thumbs/kept.jpg")) << value.toStdString();
    }
}

TEST_F(ExpenseWritesTest, AChangedReceiptClearsTheUploadMarksAndDropsTheOldFile) {
    writeReceipt("old.jpg");
    writeReceipt("new.jpg");
    // The two marks describe the file old.jpg, so they are right only as long as the row names
    // that file.
    const Row marks{{"imagePath", "old.jpg"}, {"image_uploaded_at", "2025-03-01T00:00:00.000Z"}, {"image_purged_at", "2025-03-02T00:00:00.000Z"}};
    const qint64 id = insertRow("Receipt", localMs(QDate(2025, 3, 9)), marks);

    // An edit that leaves the receipt alone keeps its upload mark and its file.
    Expense same = *source.getById(id);
    same.amount = 2;
    EXPECT_EQ(awaitTask(source.update(same)), 1);
    EXPECT_EQ(stored(id).value("image_uploaded_at").toString(), "2025-03-01T00:00:00.000Z");
    EXPECT_TRUE(QFileInfo::exists(receipts + "/old.jpg"));

    Expense changed = *source.getById(id);
    // The full path of a file that is already in the folder: it is stored as the bare name and not
    // copied to a receipt_ name.
    changed.imagePath = receipts + "/new.jpg";
    EXPECT_EQ(awaitTask(source.update(changed)), 1);
    const Row row = stored(id);
    EXPECT_EQ(row.value("imagePath").toString(), "new.jpg");
    // The new file has been neither uploaded nor purged, so marks left from the old one would be
    // wrong about it.
    EXPECT_TRUE(row.isNull("image_uploaded_at"));
    EXPECT_TRUE(row.isNull("image_purged_at"));
    EXPECT_FALSE(receiptThere("old.jpg"));

    push.pushes.clear();
    // Clears the column, deletes the file with its thumbnail and pushes the row once.
    EXPECT_EQ(source.removeImage(id), 1);
    EXPECT_TRUE(stored(id).isNull("imagePath"));
    EXPECT_FALSE(receiptThere("new.jpg"));
    EXPECT_EQ(push.rowPushes(), 1);
    // Nothing left to remove, and a deleted row is left alone.
    EXPECT_EQ(source.removeImage(id), 0);
    const qint64 gone = insertRow("Gone", localMs(QDate(2025, 3, 9)), {{"imagePath", "x.jpg"}, {"deleted_at", now}});
    // The push count below is still the 1 from the real removal, so neither of the two calls that
    // answer 0 sent anything.
    EXPECT_EQ(source.removeImage(gone), 0);
    EXPECT_EQ(push.rowPushes(), 1);
}

TEST_F(ExpenseWritesTest, DeleteQueuesItsTombstoneWithTheRowAndCascadesToPhotoMemos) {
    const qint64 id = insertRow("Deleted", localMs(QDate(2025, 3, 9)), {{"cloud_id", "cloud-del"}});
    // Shares the push target with the expense source, so the pushes of both end up in one list.
    ExpenseAttachmentDataSource attachments(ExpenseStoreContext{.pushTarget = [this] { return &push; }});
    awaitTask(attachments.insert("cloud-del", "memo_1.jpg"));
    // Belongs to another expense and has to survive, which shows that the cascade goes by cloud
    // id.
    awaitTask(attachments.insert("other-expense", "memo_2.jpg"));
    push.pushes.clear();

    EXPECT_EQ(source.remove(id), 1);
    const Row row = stored(id);
    EXPECT_EQ(row.value("deleted_at").toString(), now);
    EXPECT_EQ(row.value("updated_at").toString(), now);
    EXPECT_EQ(pendingDeletes("cloud-del"), 1);
    // At least one and not exactly one, since the photo memos may add pushes of their own. The
    // expense's deletion has to be the first.
    ASSERT_GE(push.pushes.size(), 1u);
    EXPECT_TRUE(push.pushes[0].isDelete);
    EXPECT_EQ(push.pushes[0].cloudId, QString("cloud-del"));
    EXPECT_TRUE(awaitTask(attachments.getByExpense("cloud-del")).isEmpty());
    EXPECT_EQ(awaitTask(attachments.getByExpense("other-expense")).size(), 1);

    // Deleted before: nothing changes, but the deletion is sent again.
    push.pushes.clear();
    // The count is 0 because the row was deleted already. The push goes out again in case the
    // first did not arrive, and the tombstone stays a single one.
    EXPECT_EQ(source.remove(id), 0);
    EXPECT_EQ(push.deletePushes(), 1);
    EXPECT_EQ(pendingDeletes("cloud-del"), 1);
    // No such row: nothing at all.
    push.pushes.clear();
    EXPECT_EQ(source.remove(id + 100), 0);
    EXPECT_TRUE(push.pushes.empty());

    // A row without a cloud id gets one, and its tombstone names it.
    const qint64 bare = insertRow("No cloud id", localMs(QDate(2025, 3, 9)));
    EXPECT_EQ(source.remove(bare), 1);
    // The created id is written to the row as well, so the tombstone and the row name the same
    // thing.
    const QString given = stored(bare).value("cloud_id").toString();
    EXPECT_EQ(given.size(), 36);
    EXPECT_EQ(pendingDeletes(given), 1);
}

TEST_F(ExpenseWritesTest, InsertAllIsAllOrNothingAndCancelsTheTombstonesOfTheCloudIdsItBringsBack) {
    // An empty list is fine and gives an empty list of ids.
    EXPECT_TRUE(awaitTask(source.insertAll({}, {})).isEmpty());

    // More than one chunk of tombstones, all of them of returning rows.
    QList<Expense> returning;
    for (int i = 0; i < 501; ++i) {
        const QString cloudId = QString("back-%1").arg(i);
        database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at) VALUES ('sync_expenses', ?, 1)", {cloudId});
        returning.append(lunch(cloudId));
    }
    database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at) VALUES ('sync_expenses', 'stays', 1)");
    // The same cloud id as a returning expense but under another table. It must stay, so the
    // cancelling has to match both columns.
    database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at) VALUES ('sync_incomes', 'back-0', 1)");
    const QList<qint64> ids = awaitTask(source.insertAll(returning, {}));
    ASSERT_EQ(ids.size(), 501);
    // The two left are 'stays' and the income's 'back-0'; all 501 tombstones of the returning
    // expenses are gone.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM pending_deletes").toInt(), 2);
    EXPECT_EQ(push.rowPushes(), 501);
    EXPECT_EQ(stored(ids.last()).value("cloud_id").toString(), "back-500");
    EXPECT_EQ(stored(ids.first()).value("created_at").toString(), now);

    // One row of three is bad (its cloud id is taken): none is stored, nothing is pushed.
    push.pushes.clear();
    const int before = database->queryValue("SELECT COUNT(*) FROM expenses").toInt();
    // "back-7" was stored by the batch above. The row before it is good and would remain if the
    // rows were not written in one transaction.
    EXPECT_ANY_THROW(awaitTask(source.insertAll({lunch("fresh-1"), lunch("back-7"), lunch()}, {})));
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), before);
    EXPECT_TRUE(push.pushes.empty());

    // Unpushed rows stay dirty for the next synchronisation.
    const QList<qint64> quiet = awaitTask(source.insertAll({lunch(), lunch()}, {.skipPush = true}));
    EXPECT_TRUE(push.pushes.empty());
    EXPECT_EQ(stored(quiet[0]).value("is_dirty").toInt(), 1);
}

// insertAll writes many rows per statement; each record still gets its own
// id, in order, whatever number of statements the count splits into, and the
// text search finds each row by its own store.
TEST_F(ExpenseWritesTest, InsertAllGivesEachRecordItsOwnIdWhateverTheCount) {
    // Small counts, the neighbours 127, 128 and 129, and larger ones, so that a batch may end in a
    // full or a partly filled statement. Rows of earlier rounds stay in the table.
    for (const int count : {1, 2, 3, 127, 128, 129, 255, 300}) {
        SCOPED_TRACE(count);
        QList<Expense> records;
        for (int i = 0; i < count; ++i) {
            // Every third record brings its own cloud id and the others get one, so both kinds
            // meet within a batch. The count is part of the given id because an id used in an
            // earlier round is still taken.
            Expense record = lunch(i % 3 == 0 ? std::optional<QString>(QString("given-%1-%2").arg(count).arg(i)) : std::nullopt);
            // The closing # keeps one store from being the start of another: without it "store
            // #1/3" would also begin "store #1/300", and the search below could find the wrong
            // row.
            record.store = QString("store #%1/%2#").arg(i).arg(count);
            record.amount = 100 + i;
            records << record;
        }
        push.pushes.clear();
        const QList<qint64> ids = awaitTask(source.insertAll(records, {}));
        ASSERT_EQ(ids.size(), count);
        ASSERT_EQ(push.pushes.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            // Ids must rise with the position in the list, so a caller can match ids[i] to
            // records[i].
            if (i > 0) EXPECT_GT(ids[i], ids[i - 1]);
            EXPECT_EQ(stored(ids[i]).value("store").toString(), records[i].store);
            EXPECT_EQ(stored(ids[i]).value("amount").toDouble(), records[i].amount);
            EXPECT_EQ(push.pushes[size_t(i)].row.value("id").toLongLong(), ids[i]);
            EXPECT_EQ(push.pushes[size_t(i)].row.value("store").toString(), records[i].store);
            if (records[i].cloudId) EXPECT_EQ(stored(ids[i]).value("cloud_id").toString(), *records[i].cloudId);
            // The double quotes make the whole store one phrase for MATCH, so its # and / are not
            // read as query syntax.
            EXPECT_EQ(database->queryValue("SELECT rowid FROM expense_text_index WHERE expense_text_index MATCH ?",
                                           {QString("\"%1\"").arg(records[i].store)}).toLongLong(), ids[i]);
        }
    }
}

// insertAll binds each value by type straight from the record; a single
// insert goes through the row map. Both must store the same values of the
// same SQLite types and push the same rows, whatever the record holds.
TEST_F(ExpenseWritesTest, InsertAllStoresAndPushesWhatTheRowMapInsertDoes) {
    writeReceipt("kept.jpg");
    QList<Expense> records;
    // The three kinds of cloud id: missing, empty and given.
    records << lunch() << lunch("") << lunch("typed-given");
    Expense full = lunch("typed-full");
    full.store = QString::fromUtf8("스타벅스 駅前 ☕ 100%_") + QChar(0xD800);  // a lone surrogate too
    // Gives 0.30000000000000004 as a double, so a path that cuts digits or goes through shorter
    // text stores something else.
    full.amount = 0.1 + 0.2;
    full.originalText = QString::fromUtf8("영수증\n原文");
    full.imagePath = receipts + "/kept.jpg";
    full.items = {PurchaseItem{"Latte", 2, 4500, 9000}, PurchaseItem{"쿠키", 1, 2500.5, 2500.5}};
    full.memo = QString::fromUtf8("메모 メモ");
    full.isFixedExpense = true;
    full.fixedExpenseId = "fixed-1";
    full.isInstallment = true;
    full.installmentMonths = 12;
    full.installmentCurrent = 3;
    full.installmentGroupId = "group-1";
    full.isEarlyPayoff = true;
    full.isExcludedFromBudget = true;
    // Times are given here so that both ways have to treat them alike instead of only filling in
    // missing ones.
    full.createdAt = Instant::parse(u"2020-01-01T00:00:00.000");
    full.updatedAt = Instant::parse(u"2020-01-02T00:00:00.000");
    full.inputSource = ExpenseInputSource::scan;
    full.aiSuggestedCategoryId = "cafe";
    full.paymentMethodId = "card-1";
    full.imageUploadedAt = Instant::parse(u"2020-01-03T00:00:00.000");
    records << full;
    Expense odd = lunch(QString());  // a cloud id present but null: stored as NULL
    odd.store = "";
    odd.amount = -5;
    // One millisecond before the epoch, to see that a negative date is kept as a number and not
    // taken for "none".
    odd.date = -1;
    odd.memo = QString();
    odd.originalText = "";
    odd.imagePath = "/elsewhere/missing.jpg";  // outside the folder and no file: kept as given
    odd.installmentMonths = 0;
    odd.inputSource = ExpenseInputSource::manual;
    records << odd;
    // 1e20 is beyond the 64-bit integer range and has to stay a floating-point value, while the
    // date is the largest integer that still fits.
    Expense huge = lunch("typed-huge");
    huge.amount = 1e20;
    huge.date = std::numeric_limits<qint64>::max();
    records << huge;

    // Adds the SQLite type of each column to the row. Values alone could hide a difference, such
    // as an amount stored as an integer by one way and as a real by the other.
    const auto storedWithTypes = [&](qint64 id) {
        Row row = stored(id);
        // Taken before the loop, because the loop appends columns to the same row.
        const QStringList columns = row.columns();
        // A column name cannot be bound as a parameter, so it is put into the SQL text; the names
        // come from the table itself.
        for (const QString& column : columns)
            row.append("typeof " + column, database->queryValue("SELECT typeof(" + column + ") FROM expenses WHERE id = ?", {id}));
        return row;
    };
    // The id and a cloud id made up on the way differ by nature.
    const auto comparable = [](Row row, bool newCloudId) {
        row.remove("id");
        // A created id is replaced by its length, so both ways must still produce one of the same
        // size.
        if (newCloudId) row.set("cloud_id", row.value("cloud_id").toString().size());
        return row;
    };
    QList<Row> single;
    QList<Row> singlePushes;
    for (const Expense& record : records) {
        push.pushes.clear();
        const qint64 id = awaitTask(source.insert(record));
        single << comparable(storedWithTypes(id), !record.cloudId);
        ASSERT_EQ(push.pushes.size(), 1u);
        singlePushes << comparable(push.pushes[0].row, !record.cloudId);
        // Makes room for insertAll, which would fail on the given cloud ids if these rows were
        // still there. Plain SQL is used because source.remove keeps the row, queues a tombstone
        // and may delete kept.jpg, which the second pass needs.
        database->execute("DELETE FROM expenses WHERE id = ?", {id});
    }
    push.pushes.clear();
    const QList<qint64> ids = awaitTask(source.insertAll(records, {}));
    ASSERT_EQ(ids.size(), records.size());
    ASSERT_EQ(push.pushes.size(), size_t(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(comparable(storedWithTypes(ids[i]), !records[i].cloudId), single[i]);
        EXPECT_EQ(push.pushes[size_t(i)].row.value("id").toLongLong(), ids[i]);
        // The pushed rows are compared apart from the stored ones, as they could differ even when
        // the table is right.
        EXPECT_EQ(comparable(push.pushes[size_t(i)].row, !records[i].cloudId), singlePushes[i]);
    }
    // Index 4 is the record with a null QString as its cloud id and index 1 the one with an empty
    // string. The two must not merge: one is NULL in the table, the other is empty text.
    EXPECT_TRUE(stored(ids[4]).value("cloud_id").isNull());
    EXPECT_EQ(stored(ids[1]).value("cloud_id").toString(), "");
}

TEST_F(ExpenseWritesTest, InstalmentConversionUpdatesAndInsertsInOneTransaction) {
    const qint64 id = insertRow("Laptop", localMs(QDate(2025, 3, 9)), {{"cloud_id", "laptop"}});
    Expense first = *source.getById(id);
    first.amount = 500;
    first.isInstallment = true;
    Expense second = lunch();
    second.amount = 500;
    // The second instalment is passed twice. It has no cloud id, so each copy gets its own and
    // they do not clash.
    const QList<qint64> ids = source.updateAndInsertAll(first, {second, second});
    // Only the inserted rows have ids in the answer; the updated one is known already. The pushes
    // cover all three rows.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(stored(id).value("amount").toDouble(), 500);
    EXPECT_EQ(stored(id).value("cloud_id").toString(), "laptop");
    EXPECT_EQ(push.rowPushes(), 3);

    const int before = database->queryValue("SELECT COUNT(*) FROM expenses").toInt();
    // Unlike update, which answers 0 for an id that no row has, this throws: instalments without
    // their first part must not be stored.
    Expense missing = first;
    missing.id = id + 100;
    try {
        source.updateAndInsertAll(missing, {second});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        // The text is compared as a whole, with the id filled in, so a change to the wording has
        // to be made here too.
        EXPECT_EQ(QString::fromUtf8(error.what()), QString("updateAndInsertAll: 대상 행 없음 (id=%1)").arg(id + 100));
    }
    // The same count as before shows that the insert did not go through on its own.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), before);
    // An expense without any id is an error here as well.
    EXPECT_ANY_THROW(source.updateAndInsertAll(lunch(), {second}));
}

}  // namespace
}  // namespace quillet::test
