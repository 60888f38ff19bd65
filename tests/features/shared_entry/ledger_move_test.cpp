/*
 * Drives the move of a stored shared expense to another ledger through the real entry screen, with
 * the shared side held in memory. A pick in the ledger panel only marks the move as pending; the
 * save button then asks for confirmation, and the move service runs after that answer. The tests
 * stop this path at different points (a locked row, no connection, a lost target, a likely
 * duplicate, a failed or throwing service) and check what was written and whether the move is
 * still pending. The last test checks the failure texts without a screen.
 */
#include "shared_entry_test_env.h"

#include "features/expense/presentation/shared_entry_texts.h"

namespace quillet::test {
namespace {

using namespace expense_entry;
using Steps = EntryStepController;

// These are the object names by which openDialog and answer find a dialog, so they must match the
// names the screen gives its dialogs.
const QString kBlockedDialog = QStringLiteral("ledgerMoveBlockedDialog");
const QString kConfirmDialog = QStringLiteral("ledgerMoveConfirmDialog");
const QString kOfflineText = QStringLiteral("Moving to or from a separate ledger needs an internet connection.");

class LedgerMoveTest : public SharedEntryTest {
protected:
    // Edits a stored "g1" expense and picks `target` in the ledger panel.
    qint64 editAndPick(const LedgerRef& target, SharedExpense row = {}) {
        // The default argument has an empty group id, which stands for "use the usual Bakery row
        // of g1". A row that already names a group is stored as it was passed.
        if (row.groupId.isEmpty()) row = sharedRow(QStringLiteral("Bakery"), 5000);
        const qint64 id = shared->add(row);
        openEdit(id);
        pick(target);
        return id;
    }
    // Opens the ledger step and then calls onPicked directly, without clicking a row. On return a
    // blocked dialog may still be open, and the test has to answer it.
    void pick(const LedgerRef& target) {
        screen->startEditing(Steps::kLedger);
        settle();
        fireAndForget(screen->ledgerSelector().onPicked(target), QStringLiteral("test"));
        settle();
    }
    bool ledgerRowLocked() const { return child<QWidget>("expense_entry_ledger_chip_locked") != nullptr; }
    // A missing label and a hidden one both read as an empty string, so an empty result means the
    // button is not offering a move.
    QString moveLabel() const {
        auto* label = button("expense_entry_save_button")->findChild<QLabel*>(QStringLiteral("targetLedgerLabel"));
        return label && label->isVisible() ? label->text() : QString();
    }
};

TEST_F(LedgerMoveTest, RowsThatCanNeverMoveShowALockedLedgerRowAndTheReason) {
    // prepare may change the stored row or the screen's inputs, since a lock can come from either:
    // the first two cases alter the row, the queue edit alters the inputs.
    struct Case {
        const char* name;
        std::function<void(SharedExpense&, ExpenseEntryScreenInputs&)> prepare;
        const char* text;
    };
    const QList<Case> cases{
        {"instalment payment",
         [](SharedExpense& row, ExpenseEntryScreenInputs&) {
             row.isInstallment = true;
             row.installmentMonths = 3;
             row.installmentCurrent = 2;
             row.installmentGroupId = QStringLiteral("inst_1_2");
         },
         "Installment expenses can't change ledgers. Moving one payment would break the series."},
        {"fixed expense", [](SharedExpense& row, ExpenseEntryScreenInputs&) { row.fixedExpenseId = QStringLiteral("fx-1"); },
         "Expenses linked to a fixed expense can't be moved. Unlink the fixed expense first."},
        {"queue edit", [](SharedExpense&, ExpenseEntryScreenInputs& inputs) { inputs.queueEditMode = true; },
         "The ledger can't be changed on this screen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen goes before the container so that it does not outlive the container it was
        // opened with. The in-memory ledgers belong to the fixture and stay, so each case adds
        // another row with an id of its own.
        screen.reset();
        container.reset();
        SharedExpense row = sharedRow(QStringLiteral("Bakery"), 5000);
        ExpenseEntryScreenInputs inputs;
        c.prepare(row, inputs);
        openEdit(shared->add(row), inputs);
        EXPECT_TRUE(ledgerRowLocked());
        // Tapping a locked row has to explain the reason in a dialog and leave the ledger step
        // closed.
        screen->ledgerSelector().onFieldTapped();
        settle();
        EXPECT_TRUE(dialogText(kBlockedDialog).contains(QString::fromUtf8(c.text))) << dialogText(kBlockedDialog).toStdString();
        EXPECT_NE(screen->steps().activeStep(), Steps::kLedger) << "no selector opens";
        // Closes the dialog so that the next case, which looks it up by the same name, cannot read
        // this one's text.
        answer(kBlockedDialog, QStringLiteral("ledgerMoveBlockedOkButton"));
    }

    // Months chosen in the form lock the row until the lump sum is chosen again.
    screen.reset();
    container.reset();
    openEdit(shared->add(sharedRow(QStringLiteral("Bakery"), 5000)));
    EXPECT_FALSE(ledgerRowLocked());
    // The stored row has no instalments here. The lock follows the form's current choice as well
    // as the saved data, and goes away with that choice.
    sendIntent(SelectInstallment{3});
    EXPECT_TRUE(ledgerRowLocked());
    sendIntent(ClearInstallment{});
    EXPECT_FALSE(ledgerRowLocked());
}

TEST_F(LedgerMoveTest, OfflineAtThePickRefusesItAndOfflineAtTheMoveStopsIt) {
    const qint64 id = shared->add(sharedRow(QStringLiteral("Bakery"), 5000));
    openEdit(id);
    // Set after openEdit because network is null until the connectivity provider is first read.
    network->kinds = {QStringLiteral("none")};
    pick(LedgerRef::personal());
    EXPECT_EQ(screen->ledger(), LedgerRef::shared(QStringLiteral("g1")));
    EXPECT_EQ(dialogText(kBlockedDialog).contains(kOfflineText), true);
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone) << "the panel closes";
    answer(kBlockedDialog, QStringLiteral("ledgerMoveBlockedOkButton"));

    // Back online the same pick is accepted, but nothing is written: the ledger shown changes and
    // the move waits for the save button.
    network->kinds = {QStringLiteral("wifi")};
    pick(LedgerRef::personal());
    EXPECT_EQ(screen->ledger(), LedgerRef::personal());
    EXPECT_TRUE(screen->ledgerMoves().isPending());
    EXPECT_EQ(moveLabel(), QStringLiteral("Main ledger"));
    // The connection goes away between the pick and the save. The confirmation still appears, and
    // the refusal comes after it, so being online at the pick is not enough.
    network->kinds = {QStringLiteral("none")};
    tapSave();
    EXPECT_TRUE(dialogText(kConfirmDialog).contains(QStringLiteral("Move to 'Main ledger'?")));
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    EXPECT_TRUE(dialogText(kBlockedDialog).contains(kOfflineText));
    answer(kBlockedDialog, QStringLiteral("ledgerMoveBlockedOkButton"));
    EXPECT_TRUE(closedWith.empty());
    // A stopped move must leave both sides as they were: no row in the personal database and the
    // shared original not marked as deleted.
    EXPECT_EQ(expenseRows(), 0);
    EXPECT_FALSE(shared->rows[id].deletedAt.has_value());
}

TEST_F(LedgerMoveTest, ATargetThatVanishesBeforeTheMoveIsUnavailable) {
    editAndPick(LedgerRef::shared(QStringLiteral("g2")));
    EXPECT_EQ(moveLabel(), QStringLiteral("Trip"));
    // Group g2 leaves the access list after it was picked, so the target has to be checked again
    // once the move is confirmed.
    changeAccess(ready({QStringLiteral("g1")}, QStringLiteral("g1")));
    tapSave();
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    EXPECT_TRUE(dialogText(kBlockedDialog).contains(QStringLiteral("This ledger isn't available. Check your ledger list.")));
    // A zero here also covers an operation that was not called at all, since QMap::value gives 0
    // for an absent key.
    EXPECT_EQ(shared->calls.value(QStringLiteral("saveMoved")), 0);
}

TEST_F(LedgerMoveTest, AMoveToASharedLedgerWithALikeExpenseThatDayAsksTheDuplicateQuestionFirst) {
    // sharedRow gives both rows the same store, amount and time. Their category ids differ between
    // the groups (t-food and s-food), so the likeness does not rest on the category id.
    shared->add(sharedRow(QStringLiteral("Bakery"), 5000, QStringLiteral("g2")));
    editAndPick(LedgerRef::shared(QStringLiteral("g2")));
    tapSave();
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    // The duplicate question follows the move confirmation and precedes the write, so declining it
    // leaves nothing to undo.
    ASSERT_NE(openDialog(QStringLiteral("duplicateWarningDialog")), nullptr);
    answer(QStringLiteral("duplicateWarningDialog"), QStringLiteral("duplicateCancelButton"));
    EXPECT_EQ(shared->calls.value(QStringLiteral("saveMoved")), 0);
    EXPECT_TRUE(screen->ledgerMoves().isPending()) << "declining leaves the move pending";
}

TEST_F(LedgerMoveTest, AMoveToTheMainLedgerWritesItThereClosesWithMovedAndTellsOfTheImageLeftBehind) {
    SharedExpense row = sharedRow(QStringLiteral("Bakery"), 5000);
    // The path names a file that does not exist. A missing receipt image must not stop the move;
    // it only changes the closing message.
    row.imagePath = QStringLiteral("not-on-this-device.jpg");
    const qint64 id = editAndPick(LedgerRef::personal(), row);
    EXPECT_EQ(form().categoryId, QStringLiteral("food")) << "the category of the same name";
    // Taken before the save so that the check below can prove the whole move raises the data
    // version exactly once, not once per ledger.
    const int version = dataVersion();
    tapSave();
    EXPECT_TRUE(dialogText(kConfirmDialog).contains(QStringLiteral("This expense will move from 'Home' to 'Main ledger'")));
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    ASSERT_EQ(closedWith.size(), 1u);
    EXPECT_EQ(closedWith[0].toString(), QStringLiteral("moved"));
    EXPECT_EQ(snackText(), QStringLiteral("Moved to 'Main ledger'. The receipt image isn't on this device, so it wasn't moved."));
    EXPECT_EQ(expenseRows(), 1);
    EXPECT_EQ(database->queryValue(QStringLiteral("SELECT categoryId FROM expenses")).toString(), QStringLiteral("food"));
    // The source is soft-deleted: its row stays in the map with deletedAt set.
    EXPECT_TRUE(shared->rows[id].deletedAt.has_value());
    EXPECT_EQ(dataVersion(), version + 1);
    ASSERT_EQ(analytics.count(QStringLiteral("move_transaction_ledger")), 1);
}

TEST_F(LedgerMoveTest, AFailedMoveShowsItsTextAndLeavesTheMovePending) {
    const qint64 id = editAndPick(LedgerRef::personal());
    // Changed behind the open screen. getById treats a row with deletedAt as not found, so the
    // service meets a missing source although the form still shows the expense.
    shared->rows[id].deletedAt = Instant::fromMillisecondsSinceEpoch(1);  // another member deleted it meanwhile
    tapSave();
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    EXPECT_EQ(snackText(), QStringLiteral("The original expense wasn't found. It may have been deleted on another device or by a member."));
    EXPECT_TRUE(closedWith.empty());
    // The form stays open with the move pending and no longer busy, so the user can try again or
    // pick another ledger.
    EXPECT_TRUE(screen->ledgerMoves().isPending());
    EXPECT_FALSE(screen->ledgerMoves().isMoving());
}

TEST_F(LedgerMoveTest, ADoubleClickMovesOnceAndAMoveAlreadyUnderWayShowsNothing) {
    const qint64 id = editAndPick(LedgerRef::personal());
    // Another move of the same expense is under way (held at its first read).
    shared->held.held = true;
    ExpenseLedgerMoveRequest other;
    other.source = LedgerRef::shared(QStringLiteral("g1"));
    other.target = LedgerRef::personal();
    other.localId = id;
    std::shared_ptr<ExpenseLedgerMoveService> service = container->read(expenseLedgerMoveServiceProvider);
    // The task starts at once and stops at the held getById. Keeping it in a variable holds on to
    // it until the release at the end.
    QCoro::Task<Result<ExpenseLedgerMoveOutcome>> running = service->move(other);
    settle();
    // The counter inside held is the one to use, because MemorySharedExpenses counts getById in
    // its own calls only after the gate has opened.
    const int reads = shared->held.calls.value(QStringLiteral("getById"));
    // A marker text: if the refused move showed any message, it would replace this one.
    SnackMessage::of(screen->window())->setText(QStringLiteral("unchanged"));

    tapSave();
    tapSave();
    int confirmDialogs = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        confirmDialogs += widget->isVisible() && widget->objectName() == kConfirmDialog;
    // Counting the visible top-level dialogs shows that the second tap did not stack another
    // confirmation on the first.
    EXPECT_EQ(confirmDialogs, 1) << "the second click finds the flow busy";
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    EXPECT_EQ(snackText(), QStringLiteral("unchanged")) << "ledger_move_in_flight shows nothing";
    EXPECT_TRUE(closedWith.empty());
    EXPECT_FALSE(screen->ledgerMoves().isMoving());
    EXPECT_EQ(shared->held.calls.value(QStringLiteral("getById")), reads) << "only the other move read the source";
    // Lets the other move finish while the container and the screen still exist.
    shared->held.releaseAll();
    settle();
}

TEST_F(LedgerMoveTest, AMoveServiceThatThrowsClearsTheBusyStateAndCanBeTriedAgain) {
    editAndPick(LedgerRef::personal());
    // An exception takes a different way out of the service than a returned Failure, and the busy
    // flag must be cleared on that way too. It is raised only now, so the edit could load
    // normally.
    shared->throwOnGet = true;
    tapSave();
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_confirm_button"));
    EXPECT_EQ(snackText(), QStringLiteral("Couldn't move the expense. Please try again."));
    EXPECT_FALSE(screen->ledgerMoves().isMoving());
    EXPECT_TRUE(button("expense_entry_delete_button")->isEnabled());
    tapSave();
    EXPECT_NE(openDialog(kConfirmDialog), nullptr) << "the next tap asks again";
    // Cancels the second confirmation so that no dialog is left open when the test ends.
    answer(kConfirmDialog, QStringLiteral("expense_ledger_move_cancel_button"));
}

TEST_F(LedgerMoveTest, PickingTheSourceLedgerBackTurnsTheMoveButtonIntoTheSaveButton) {
    editAndPick(LedgerRef::personal());
    EXPECT_EQ(moveLabel(), QStringLiteral("Main ledger"));
    pick(LedgerRef::shared(QStringLiteral("g1")));
    // With source and target equal again there is nothing to move, so a save is an ordinary edit.
    EXPECT_FALSE(screen->ledgerMoves().isPending());
    EXPECT_EQ(moveLabel(), QString());
    EXPECT_EQ(button("expense_entry_save_button")->text(), QStringLiteral("Save"));
}

TEST(SharedEntryTexts, EveryMoveFailureHasItsText) {
    using namespace shared_entry;
    const QString generic = QStringLiteral("Couldn't move the expense. Please try again.");
    const QString authorAdmin = QStringLiteral("Only the person who recorded an expense and the admins can edit or delete it.");
    // std::nullopt means that no message is shown, which is not the same as an empty text. The
    // code is matched at the start of the message: "not_authorized: Failed to save shared expense"
    // still gives the author and admin text.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("ledger_move_in_flight"), std::nullopt},
        {QStringLiteral("ledger_move_source_missing"),
         QStringLiteral("The original expense wasn't found. It may have been deleted on another device or by a member.")},
        {QStringLiteral("ledger_move_both_sides_unknown"),
         QStringLiteral("Something went wrong while moving. The expense may exist in both ledgers—please check.")},
        {QStringLiteral("ledger_move_image_copy_failed"),
         QStringLiteral("The move stopped because the receipt image couldn't be copied. Check your storage and try again.")},
        {QStringLiteral("ledger_move_invalid_request"), generic},
        {QStringLiteral("not_authorized: Failed to save shared expense"), authorAdmin},
    };
    for (const auto& [message, text] : cases) EXPECT_EQ(moveFailureText(message), text) << message.toStdString();
    // Group g9 is not in the name map, so the general name is used instead of an id or an empty
    // text.
    EXPECT_EQ(ledgerName(LedgerRef::shared(QStringLiteral("g9")), {{QStringLiteral("g1"), QStringLiteral("Home")}}), QStringLiteral("Separate"));
    EXPECT_EQ(ledgerMoveBlockText(ExpenseLedgerMoveBlock::conversion), ledgerMoveBlockText(ExpenseLedgerMoveBlock::queueEdit));
}

}  // namespace
}  // namespace quillet::test
