/*
 * Checks the parts a ledger move is built from one at a time, without running the move service.
 * The policy test feeds plain inputs to a static function, while the other tests take their
 * database, ports and receipts folder from the shared fixture. Between them they pin down what the
 * service relies on: plain rows from the mapper, journal entries that can be read back, a personal
 * insert that can be repeated, and image copies that tell "no file" apart from "must stop".
 */
#include "ledger_move_test_env.h"

#include "features/expense/domain/expense_ledger_move_policy.h"
#include "platform/prefs/preferences.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using Block = ExpenseLedgerMoveBlock;

// The order of the checks is under test as well as their results. An offline instalment bound for
// a group meets two blocks, and the verdict has to be installment, because going online would not
// make that move possible.
TEST(ExpenseLedgerMovePolicyTest, TheFirstCheckThatAppliesGivesTheVerdict) {
    Expense instalment;
    instalment.installmentGroupId = "series";
    Expense fixed;
    fixed.isFixedExpense = true;
    SharedExpense sharedFixed;
    sharedFixed.fixedExpenseId = "fx";
    const LedgerRef personal = LedgerRef::personal();
    const LedgerRef group = LedgerRef::shared("g-1");
    struct Case {
        const char* name;
        ExpenseLedgerMovePolicy::Input input;
        ExpenseLedgerMoveVerdict want;
    };
    // Fields a row leaves out keep the input's defaults. The last row sets just the two ledgers
    // and expects Allowed, so the defaults have to mean online, target available and not a queue
    // edit.
    const Case cases[] = {
        {"same ledger", {.source = group, .target = group}, ExpenseLedgerMoveNoop{}},
        {"a queue item", {.isQueueEdit = true, .source = personal, .target = group}, ExpenseLedgerMoveBlocked{Block::queueEdit}},
        {"an instalment before connectivity", {.isOnline = false, .storedExpense = instalment, .source = personal, .target = group},
         ExpenseLedgerMoveBlocked{Block::installment}},
        {"months chosen on the form", {.formHasInstallment = true, .source = personal, .target = group}, ExpenseLedgerMoveBlocked{Block::installment}},
        {"a fixed expense before offline", {.isOnline = false, .storedExpense = fixed, .source = personal, .target = group},
         ExpenseLedgerMoveBlocked{Block::fixedExpense}},
        {"a shared fixed expense", {.source = group, .target = personal, .sharedOriginal = sharedFixed}, ExpenseLedgerMoveBlocked{Block::fixedExpense}},
        {"offline with a shared ledger", {.isOnline = false, .source = group, .target = personal}, ExpenseLedgerMoveBlocked{Block::offline}},
        {"a personal target whatever its availability", {.source = group, .target = personal, .targetAvailable = false}, ExpenseLedgerMoveAllowed{}},
        {"an unavailable shared target", {.source = personal, .target = group, .targetAvailable = false},
         ExpenseLedgerMoveBlocked{Block::ledgerUnavailable}},
        {"an available shared target", {.source = personal, .target = group}, ExpenseLedgerMoveAllowed{}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpenseLedgerMovePolicy::evaluate(c.input), c.want) << c.name;
}

class LedgerMovePartsTest : public LedgerMoveTest {};

// Both mappings get the target's cloud id from the caller and leave the local id unset. An empty
// memo has to become an absent one, not an empty string.
TEST_F(LedgerMovePartsTest, TheMapperMakesAMovedExpenseAPlainOne) {
    ExpenseLedgerMoveFields fields = LedgerMoveTest::fields();
    fields.memo.clear();
    fields.paymentMethodId = "card";
    const Instant now = *Instant::parse(u"2025-03-10T09:30:00.000");

    const Expense personal = ExpenseLedgerMoveMapper::toPersonal("target", fields, std::nullopt, now);
    EXPECT_FALSE(personal.id);
    EXPECT_FALSE(personal.memo);
    EXPECT_TRUE(personal.items.isEmpty());
    EXPECT_EQ(personal.inputSource, ExpenseInputSource::manual);
    EXPECT_EQ(personal.cloudId, "target");
    EXPECT_EQ(personal.createdAt, now);
    EXPECT_EQ(personal.paymentMethodId, "card");
    EXPECT_FALSE(personal.isFixedExpense || personal.isInstallment || personal.isEarlyPayoff);

    // The same fields are now filled in, so this half shows that memo, items and input source are
    // carried over rather than reset to the plain values seen above.
    fields.memo = "note";
    fields.items = {PurchaseItem{"Tea", 1, 4500, 4500}};
    fields.inputSource = ExpenseInputSource::scan;
    const SharedExpense shared = ExpenseLedgerMoveMapper::toShared("target", "me", fields, "g-2", QString("copy.jpg"), now);
    EXPECT_EQ(shared.groupId, "g-2");
    EXPECT_EQ(shared.sharedCategoryId, "food");
    EXPECT_EQ(shared.createdByUserId, "me");
    EXPECT_EQ(shared.imagePath, "copy.jpg");
    EXPECT_EQ(shared.memo, "note");
    EXPECT_EQ(shared.items->size(), 1);
    EXPECT_EQ(shared.inputSource, ExpenseInputSource::scan);
    EXPECT_FALSE(shared.id);
}

// The preference flag tells whether entries are waiting without a query on the table: begin raises
// it, and finishing the last entry lowers it.
TEST_F(LedgerMovePartsTest, TheJournalReadsBackItsEntriesOldestFirstAndKeepsTheRecoveryFlag) {
    TempDir folder;
    auto preferences = std::make_shared<Preferences>(folder.path() + "/prefs.json");
    ExpenseLedgerMoveJournal flagged(nullptr, preferences);
    EXPECT_TRUE(flagged.pending().isEmpty());

    const qint64 first = flagged.begin(LedgerRef::shared("g-1"), 5, LedgerRef::personal(), "t-1");
    const qint64 second = flagged.begin(LedgerRef::personal(), 6, LedgerRef::shared("g-2"), "t-2");
    EXPECT_TRUE(preferences->boolValue(ExpenseLedgerMoveJournal::kHasPendingKey));
    flagged.markTargetWritten(second);
    // Plain SQL puts in a damaged row. Blank and empty group ids must both read as the personal
    // ledger and the unreadable time as no time, and the row must still be listed so that it can
    // be finished.
    database->execute("INSERT INTO ledger_move_journal (source_group_id, source_local_id, target_group_id, target_cloud_id, stage, created_at) "
                      "VALUES ('  ', 7, '', 't-3', 'preparing', 'not a time')");

    const QList<LedgerMovePendingEntry> entries = flagged.pending();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].id, first);
    EXPECT_EQ(entries[0].source, LedgerRef::shared("g-1"));
    EXPECT_EQ(entries[0].target, LedgerRef::personal());
    EXPECT_EQ(entries[0].createdAt->millisecondsSinceEpoch(), QDateTime(QDate(2025, 3, 10), QTime(9, 30)).toMSecsSinceEpoch());
    EXPECT_EQ(entries[1].targetCloudId, "t-2");
    EXPECT_EQ(database->queryValue("SELECT stage FROM ledger_move_journal WHERE id = ?", {second}).toString(), "target_written");
    EXPECT_EQ(entries[2].source, LedgerRef::personal());  // a blank group id
    EXPECT_EQ(entries[2].target, LedgerRef::personal());
    EXPECT_FALSE(entries[2].createdAt);

    for (const LedgerMovePendingEntry& entry : entries) flagged.finish(entry.id);
    // The fallback is true, so this passes only if finish really stored false; a key that was
    // merely absent would fail.
    EXPECT_FALSE(preferences->boolValue(ExpenseLedgerMoveJournal::kHasPendingKey, true));
}

// Repeating a deferred insert finds the row by its trimmed cloud id and returns that row's id, so
// " target " matches "target" and the count stays at 1. Once the row is gone, discarding or
// soft-deleting reports a failure, but publishing succeeds.
TEST_F(LedgerMovePartsTest, ThePersonalPortTakesAnExistingRowAndReportsAMissingRollback) {
    const qint64 existing = insertRow("Moved", localMs(QDate(2025, 3, 1)), {{"cloud_id", "target"}});
    Expense again;
    again.store = "Moved";
    again.cloudId = " target ";
    EXPECT_EQ(awaitTask(personalPort->insertDeferred(again)).value(), existing);
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), 1);

    EXPECT_EQ(personalPort->discardDeferred(existing + 100).message(), "Moved expense rollback found no row");
    EXPECT_TRUE(personalPort->discardDeferred(existing).isSuccess());
    EXPECT_EQ(personalPort->softDelete(existing).message(), "Expense not found for deletion");
    EXPECT_TRUE(personalPort->publishDeferred(existing).isSuccess());
}

TEST_F(LedgerMovePartsTest, ImageCopiesAreMadeOnlyFromTheReceiptsFolder) {
    writeFile(receipts + "/here.jpg");
    TempDir outside;
    writeFile(outside.path() + "/elsewhere.jpg");
    QFile big(receipts + "/big.jpg");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 10 * 1024 * 1024 + 1 is 10485761 bytes, one more than 10 MiB.
    big.write(QByteArray(10 * 1024 * 1024 + 1, 'x'));
    big.close();

    const std::optional<QString> copy = awaitTask(copyLedgerMoveImage(QString("here.jpg")));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->startsWith("receipt_"));
    EXPECT_TRUE(QFile::exists(receipts + "/" + *copy));
    EXPECT_FALSE(awaitTask(copyLedgerMoveImage(QString("missing.jpg"))));
    EXPECT_FALSE(awaitTask(copyLedgerMoveImage(std::nullopt)));
    // A path a row names outside the folder is never read.
    EXPECT_FALSE(awaitTask(copyLedgerMoveImage(outside.path() + "/elsewhere.jpg")));
    // An oversized file throws, whereas a missing, absent or outside path gives no value. The move
    // needs the difference: it can go on without a receipt that is not there, but stops when a
    // copy fails.
    EXPECT_ANY_THROW(awaitTask(copyLedgerMoveImage(QString("big.jpg"))));

    discardLedgerMoveImage(*copy);
    EXPECT_FALSE(QFile::exists(receipts + "/" + *copy));
    // The file checked afterwards lies in the receipts folder itself, so a discard that cut this
    // path down to its last part would be caught.
    discardLedgerMoveImage("../here.jpg");  // not a bare name: left alone
    EXPECT_TRUE(QFile::exists(receipts + "/here.jpg"));
}

}  // namespace
}  // namespace quillet::test
