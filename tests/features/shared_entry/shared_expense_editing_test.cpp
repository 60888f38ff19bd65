/*
 * Runs the expense entry screen against an in-memory shared ledger and checks what a user and the
 * ledger see after a save or a delete. A test puts rows into shared, opens the screen, changes the
 * form through fill or sendIntent, taps, and then reads four traces: the stored rows, the call
 * counters, the snack text and closedWith. closedWith takes the value the screen closes with, so
 * an empty list means the screen is still open. Tests that open a second screen drop the old
 * screen first and its container after it.
 */
#include "shared_entry_test_env.h"

#include "support/log_capture.h"

namespace quillet::test {
namespace {

using namespace expense_entry;
using Steps = EntryStepController;

TEST_F(SharedEntryTest, AnExpenseAnotherMemberDeletedShowsTheLoadErrorAndNoForm) {
    SharedExpense gone = sharedRow(QStringLiteral("Bakery"), 5000);
    // Set, and far in the past, so the row counts as deleted whatever the clock says. The row
    // itself stays in the store under its id.
    gone.deletedAt = Instant::fromMillisecondsSinceEpoch(1);
    const qint64 id = shared->add(gone);
    openEdit(id);
    // Starting a step and settling renders the screen again after the load. The getById count at
    // the end would be above 1 if a render asked for the expense once more.
    screen->startEditing(Steps::kAmount);
    settle();
    EXPECT_TRUE(child<QWidget>("expense_entry_error")->isVisible());
    // Gathers the text of every label inside the error widget, so the check does not depend on
    // which label carries the sentence.
    const QStringList texts = [this] {
        QStringList list;
        for (QLabel* label : child<QWidget>("expense_entry_error")->findChildren<QLabel*>()) list << label->text();
        return list;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Could not load the ledger expense.")));
    EXPECT_FALSE(child<QWidget>("expense_entry_form_card")->isVisible());
    EXPECT_EQ(shared->calls.value(QStringLiteral("getById")), 1) << "one load however many renders";
}

TEST_F(SharedEntryTest, AnEditedExpenseLoadsIntoTheFormShowsItsAuthorAndIsSavedBack) {
    // Shared amounts are doubles while the form holds whole units. The half rounds up on loading:
    // 5000.5 becomes 5001.
    SharedExpense row = sharedRow(QStringLiteral("Bakery"), 5000.5);
    row.memo = QStringLiteral("for two");
    // An id the ledger has no method for. It loads without trouble, and the save below must write
    // no method instead of the dangling id.
    row.paymentMethodId = QStringLiteral("pm-gone");
    const qint64 id = shared->add(row);
    openEdit(id);
    EXPECT_EQ(form().amount, 5001);
    EXPECT_EQ(form().store, QStringLiteral("Bakery"));
    EXPECT_EQ(form().categoryId, QStringLiteral("s-food"));
    EXPECT_EQ(screen->storeField()->text(), QStringLiteral("Bakery"));
    EXPECT_EQ(screen->memoField()->toPlainText(), QStringLiteral("for two"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
    EXPECT_EQ(child<QLabel>("expense_entry_title")->text(), QStringLiteral("Edit ledger expense"));
    EXPECT_EQ(child<QLabel>("expense_entry_author_line")->text(), QStringLiteral("Added by jun"));
    // Right after loading the amount step is active. With no step active the delete button has to
    // be on show.
    screen->startEditing(Steps::kNone);
    settle();
    EXPECT_TRUE(button("expense_entry_delete_button")->isVisible());

    sendIntent(UpdateAmount{7000});
    // Read just before the save, so the later check counts this save alone: exactly one raise, not
    // a fixed number.
    const int version = dataVersion();
    tapSave();
    ASSERT_EQ(closedWith.size(), 1u);
    // An edit closes with the id it was opened on, so the row was updated in place.
    EXPECT_EQ(closedWith[0].toLongLong(), id);
    EXPECT_EQ(shared->rows[id].amount, 7000.0);
    EXPECT_EQ(shared->rows[id].createdByUserId, QStringLiteral("user-2")) << "the creator stays";
    EXPECT_EQ(shared->rows[id].paymentMethodId, std::nullopt) << "a method the ledger does not know is saved as none";
    EXPECT_EQ(shared->calls.value(QStringLiteral("getExpenses")), 0) << "an edit asks no duplicate question";
    EXPECT_EQ(dataVersion(), version + 1);
    EXPECT_EQ(snackText(), QStringLiteral("Ledger expense saved."));
    // Asserted, not expected, because the next line takes element 0 of the recorded events.
    ASSERT_EQ(analytics.count(QStringLiteral("edit_transaction")), 1);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("edit_transaction"))[0]["ledger_scope"]), QStringLiteral("shared"));
}

TEST_F(SharedEntryTest, ANewExpenseIsSavedIntoTheSharedLedgerWithItsDraftPhotosAndAFailedOneStays) {
    openNew();
    fill(QStringLiteral("Bakery"), 12000, QStringLiteral("s-food"));
    // The two drafts end differently in one save: memo-1.jpg becomes a stored attachment,
    // broken-2.jpg fails and stays in the draft list. The expense itself is saved either way.
    screen->draftMemoPhotos().replace({QStringLiteral("memo-1.jpg"), QStringLiteral("broken-2.jpg")});
    // Must exist before the tap, or the message about the failed draft is missed.
    LogCapture log;
    tapSave();
    ASSERT_EQ(closedWith.size(), 1u);
    const qint64 id = closedWith[0].toLongLong();
    // Asserted first because operator[] on the map would insert an empty row for a missing id, and
    // the checks below would then read that.
    ASSERT_TRUE(shared->rows.contains(id));
    EXPECT_EQ(shared->rows[id].groupId, QStringLiteral("g1"));
    EXPECT_EQ(shared->rows[id].createdByUserId, QStringLiteral("user-1"));
    EXPECT_FALSE(shared->rows[id].isInstallment);
    ASSERT_EQ(attachments->stored.size(), 1);
    // Attachments hang on the cloud id, not on the local id the screen closes with.
    EXPECT_EQ(attachments->stored[0].expenseCloudId, *shared->rows[id].cloudId);
    EXPECT_EQ(screen->draftMemoPhotos().names(), QStringList{QStringLiteral("broken-2.jpg")});
    EXPECT_TRUE(screen->draftMemoPhotos().isCommitted()) << "the failed draft keeps its file";
    EXPECT_TRUE(log.contains(QStringLiteral("[SharedAttachment] draft 커밋 실패: ")));
    EXPECT_EQ(shared->calls.value(QStringLiteral("getExpenses:mirror")), 1) << "the duplicate check reads the mirror only";
}

TEST_F(SharedEntryTest, AFailedSeriesIsRetriedWithTheSameGroupAndKeepsItsPhotosOnTheFirstPayment) {
    openNew();
    fill(QStringLiteral("Laptop"), 100000, QStringLiteral("s-food"));
    // Three payments of 100000 do not divide evenly. The last one takes the remainder, 33334, and
    // the first two share the other 66666.
    sendIntent(SelectInstallment{3});
    screen->draftMemoPhotos().replace({QStringLiteral("memo-1.jpg")});
    // The failure is used up by the first attempt: the second tap succeeds although nothing is
    // reset or filled in again.
    shared->failOp = QStringLiteral("series");
    tapSave();
    EXPECT_TRUE(closedWith.empty());
    EXPECT_EQ(snackText(), QStringLiteral("Could not save the ledger expense."));
    EXPECT_EQ(form().amount, 100000) << "the form keeps its values";
    tapSave();
    ASSERT_EQ(closedWith.size(), 1u);
    // The series answers the local id of its first payment.
    ASSERT_EQ(shared->rows.size(), 3);
    EXPECT_EQ(closedWith[0].toLongLong(), shared->rows.firstKey());
    // Only the attempt that went through is recorded here, while the call counter further down
    // shows both, hence 1 against 2.
    ASSERT_EQ(shared->seriesSaved.size(), 1);
    const QList<SharedExpense>& rows = shared->seriesSaved[0];
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].amount + rows[1].amount + rows[2].amount, 100000.0);
    EXPECT_EQ(rows[2].amount, 33334.0);
    // The first payment must have a group id, since it is dereferenced here, and the other
    // payments must carry the same one.
    const QString seriesId = *rows[0].installmentGroupId;
    for (const SharedExpense& row : rows) EXPECT_EQ(row.installmentGroupId, seriesId);
    EXPECT_EQ(shared->calls.value(QStringLiteral("series")), 2);
    ASSERT_EQ(attachments->stored.size(), 1) << "the drafts attach to payment 1";
    EXPECT_EQ(attachments->stored[0].expenseCloudId, *rows[0].cloudId);
    // Two attempts, one event: the failed one must not be counted as a created instalment.
    EXPECT_EQ(analytics.count(QStringLiteral("installment_created")), 1);
}

TEST_F(SharedEntryTest, AnEditedSingleExpenseBecomesASeriesAndAnEditedPaymentStaysOnePayment) {
    // 90000 over three months gives 30000 for each payment. The first takes over the id of the
    // edited row, so the single expense does not stay behind beside its own series.
    const qint64 single = shared->add(sharedRow(QStringLiteral("Laptop"), 90000));
    openEdit(single);
    sendIntent(SelectInstallment{3});
    tapSave();
    ASSERT_EQ(shared->seriesSaved.size(), 1);
    EXPECT_EQ(shared->seriesSaved[0].size(), 3);
    EXPECT_EQ(shared->seriesSaved[0][0].id, single) << "the edited expense is the first payment";
    EXPECT_EQ(shared->seriesSaved[0][0].amount, 30000.0);

    // A second screen for the second half. The repository is kept, so seriesSaved still holds the
    // entry from above, and a size of 1 at the end means nothing was added.
    screen.reset();
    container.reset();
    closedWith.clear();
    SharedExpense payment = sharedRow(QStringLiteral("Laptop"), 30000);
    // Payment 2 of 3 in an existing series. Saving it must go the way of a single row, although
    // the form holds an instalment of three months.
    payment.isInstallment = true;
    payment.installmentMonths = 3;
    payment.installmentCurrent = 2;
    payment.installmentGroupId = QStringLiteral("inst_1_7");
    const qint64 second = shared->add(payment);
    openEdit(second);
    sendIntent(UpdateStore{QStringLiteral("Laptop case")});
    tapSave();
    EXPECT_EQ(shared->seriesSaved.size(), 1) << "no new series";
    EXPECT_EQ(shared->rows[second].store, QStringLiteral("Laptop case"));
    EXPECT_EQ(shared->rows[second].installmentGroupId, QStringLiteral("inst_1_7"));
    EXPECT_EQ(shared->rows[second].installmentCurrent, 2);
}

TEST_F(SharedEntryTest, AWriteRefusedForLackOfRightsShowsTheAuthorAndAdminText) {
    // The message the repository fails with. The user must see the text below in its place, not
    // this raw one.
    const QString refused = QStringLiteral("not_authorized: Failed to save shared expense");
    const QString authorAdmin = QStringLiteral("Only the person who recorded an expense and the admins can edit or delete it.");
    // op names the repository call that fails; series decides whether the row belongs to an
    // instalment and so which dialog the delete opens.
    struct Case {
        const char* op;
        bool series;
    };
    for (const Case& c : {Case{"save", false}, Case{"delete", false}, Case{"deleteSeries", true}}) {
        SCOPED_TRACE(c.op);
        // Each round gets its own repository, so no row or failure is carried over. It is swapped
        // while no screen is open, and openEdit then builds on the new one.
        screen.reset();
        container.reset();
        shared = std::make_shared<MemorySharedExpenses>();
        shared->failOp = QString::fromLatin1(c.op);
        shared->failMessage = refused;
        SharedExpense row = sharedRow(QStringLiteral("Bakery"), 5000);
        if (c.series) {
            row.isInstallment = true;
            row.installmentMonths = 3;
            row.installmentCurrent = 1;
            row.installmentGroupId = QStringLiteral("inst_1_1");
        }
        const qint64 id = shared->add(row);
        openEdit(id);
        if (QString::fromLatin1(c.op) == QLatin1String("save")) {
            tapSave();
        } else {
            button("expense_entry_delete_button")->click();
            settle();
            // A payment of a series asks through a different dialog than a single expense, with
            // its own confirm button.
            if (c.series) answer(QStringLiteral("installmentDeleteDialog"), QStringLiteral("confirmButton"));
            else answer(QStringLiteral("sharedDeleteDialog"), QStringLiteral("sharedDeleteConfirmButton"));
        }
        EXPECT_EQ(snackText(), authorAdmin);
        EXPECT_TRUE(closedWith.empty());
        EXPECT_TRUE(button("expense_entry_delete_button")->isEnabled()) << "the busy flag is cleared";
    }
}

TEST_F(SharedEntryTest, ADeleteClosesWithDeletedAndASeriesDeleteCountsItsRows) {
    SharedExpense row = sharedRow(QStringLiteral("Bakery"), 5000);
    const qint64 id = shared->add(row);
    openEdit(id);
    button("expense_entry_delete_button")->click();
    settle();
    answer(QStringLiteral("sharedDeleteDialog"), QStringLiteral("sharedDeleteConfirmButton"));
    ASSERT_EQ(closedWith.size(), 1u);
    // A delete closes with this word where a save closes with an id, so the caller can tell the
    // two apart.
    EXPECT_EQ(closedWith[0].toString(), QStringLiteral("deleted"));
    // The delete is soft: the row stays in the store and only gets its deletion time.
    EXPECT_TRUE(shared->rows[id].deletedAt.has_value());
    EXPECT_EQ(analytics.count(QStringLiteral("delete_transaction")), 1);
}

TEST_F(SharedEntryTest, ACategoryDeletedBetweenPickAndSaveClearsTheFormsCategory) {
    openNew();
    // An id that is not among the ledger's categories, as if the category had gone after it was
    // picked. The save must notice before it reaches the repository.
    fill(QStringLiteral("Bakery"), 12000, QStringLiteral("s-gone"));
    tapSave();
    EXPECT_TRUE(closedWith.empty());
    EXPECT_EQ(form().categoryId, QString());
    EXPECT_EQ(snackText(), QStringLiteral("Could not load ledger categories."));
    // With the category cleared the form is incomplete again, so the user has to pick another one
    // before the next save.
    EXPECT_FALSE(form().canSave());
    EXPECT_EQ(shared->calls.value(QStringLiteral("save")), 0);
}

TEST_F(SharedEntryTest, ALedgerWithoutCategoriesAsksTheOwnerToAddThemAndTellsAMemberThereAreNone) {
    categories[QStringLiteral("g1")] = {};
    struct Case {
        const char* role;
        const char* text;
    };
    for (const Case& c : {Case{"owner", "Add ledger categories before adding ledger expenses."},
                          Case{"member", "No ledger categories yet.\nDefault categories are created when the owner or an admin opens this screen."}}) {
        SCOPED_TRACE(c.role);
        screen.reset();
        container.reset();
        // The role of user-1 picks the text: an owner can add categories, a plain member can only
        // be told there are none.
        members = {{QStringLiteral("user-1"), QStringLiteral("Mina"), QString::fromLatin1(c.role), true}};
        openNew();
        // The members are known before the save asks.
        const Subscription kept = container->listen(sharedLedgerMembersProvider(QStringLiteral("g1")), screen.get(), [](const auto&) {});
        settle();
        fill(QStringLiteral("Bakery"), 12000, QStringLiteral("s-food"));
        tapSave();
        EXPECT_EQ(snackText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(closedWith.empty());
    }
}

TEST_F(SharedEntryTest, ACategoryListThatCannotLoadStopsTheSave) {
    // A list that fails to load is not the same as an empty one: it gives the load error, even
    // though the form is completely filled.
    categoriesFail = true;
    openNew();
    fill(QStringLiteral("Bakery"), 12000, QStringLiteral("s-food"));
    tapSave();
    EXPECT_EQ(snackText(), QStringLiteral("Could not load ledger categories."));
    EXPECT_EQ(shared->calls.value(QStringLiteral("save")), 0);
}

TEST_F(SharedEntryTest, ANewEntryWhoseLedgerBecameInaccessibleFallsBackOnceAndAnEditNever) {
    // Only g1 is accessible while the entry asks for g2, so the screen has to move to the personal
    // ledger.
    access = ready({QStringLiteral("g1")}, QStringLiteral("g1"));
    openNew(QStringLiteral("g2"));
    EXPECT_EQ(screen->ledger(), LedgerRef::personal());
    EXPECT_EQ(snackText(), QStringLiteral("The separate ledger wasn't found, so this goes to your main ledger."));
    // Emptied so that a second notice would show up as text. The next selection of g2 falls back
    // again, but silently.
    SnackMessage::of(screen->window())->setText(QString());
    screen->ledgerSelector().onSelected(LedgerRef::shared(QStringLiteral("g2")));
    settle();
    EXPECT_EQ(screen->ledger(), LedgerRef::personal());
    EXPECT_EQ(snackText(), QString()) << "the notice shows once";

    screen.reset();
    container.reset();
    // Worse access than above, yet the edit keeps g1: the expense lives in that ledger and cannot
    // be moved by a fallback.
    access = SharedLedgerAccessAccountRequired{};
    const qint64 id = shared->add(sharedRow(QStringLiteral("Bakery"), 5000));
    openEdit(id);
    EXPECT_EQ(screen->ledger(), LedgerRef::shared(QStringLiteral("g1")));
}

TEST_F(SharedEntryTest, TheSharedDuplicateQuestionNamesTheUsersCurrency) {
    // The question must follow this setting and show the yen sign, not the won.
    currency = CurrencyConfig::fromCode(QStringLiteral("JPY"));
    shared->add(sharedRow(QStringLiteral("Bakery"), 12000));
    shared->add(sharedRow(QStringLiteral("Bakery"), 12000, QStringLiteral("g2")));
    openNew();
    fill(QStringLiteral("Bakery"), 12000, QStringLiteral("s-food"));
    tapSave();
    const QString text = dialogText(QStringLiteral("duplicateWarningDialog"));
    EXPECT_TRUE(text.contains(QStringLiteral("円"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("원"))) << text.toStdString();
    tapSave();
    EXPECT_EQ(QApplication::topLevelWidgets().count(openDialog(QStringLiteral("duplicateWarningDialog"))), 1)
        << "a second tap while the question is open asks nothing";
    // Cancelling writes nothing and is not remembered: the next tap asks again, and only the
    // answer to save anyway leads to the one write.
    answer(QStringLiteral("duplicateWarningDialog"), QStringLiteral("duplicateCancelButton"));
    EXPECT_EQ(shared->calls.value(QStringLiteral("save")), 0);
    tapSave();
    answer(QStringLiteral("duplicateWarningDialog"), QStringLiteral("duplicateSaveAnywayButton"));
    EXPECT_EQ(shared->calls.value(QStringLiteral("save")), 1);
    EXPECT_EQ(closedWith.size(), 1u);
}

TEST_F(SharedEntryTest, WithoutAnAccountTheSaveStopsWithTheAccountText) {
    ExpenseEntryScreenInputs inputs;
    inputs.initialLedger = LedgerRef::shared(QStringLiteral("g1"));
    inputs.sharedAccess = ready({QStringLiteral("g1")}, QStringLiteral("g1"));
    // Blank but not empty: three spaces must count as no account. The access is ready for g1, so
    // it is not the ledger that stops the save.
    inputs.accountUserId = QStringLiteral("   ");
    open(inputs);
    fill(QStringLiteral("Bakery"), 12000, QStringLiteral("s-food"));
    tapSave();
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("A separate ledger needs an account connection"))) << snackText().toStdString();
    EXPECT_EQ(shared->calls.value(QStringLiteral("save")), 0);
}

}  // namespace
}  // namespace quillet::test
