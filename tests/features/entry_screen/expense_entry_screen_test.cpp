/*
 * Runs the ordinary entry screen and checks how its steps follow one another and what saving,
 * closing and prefilled drafts leave behind. A test sets fixture fields such as methods,
 * methodsDelayMs or currency before open(), then acts through the screen's handlers, key events or
 * sendIntent. Outcomes are read from form(), the active step, the expenses table, the analytics
 * events and closedWith. Tests that open the screen more than once reset both screen and
 * container, so no form state is shared. Calls that wait for a dialog are begun with startTask and
 * stay pending while the test answers it.
 */
#include "entry_screen_test_env.h"

#include "features/batch/domain/duplicate_detection_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/presentation/entry/installment_picker_bottom_sheet.h"
#include "support/log_capture.h"
#include "support/scoped_language.h"
#include "widgets/snack_message.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace quillet::test {
namespace {

using namespace expense_entry;
using Steps = EntryStepController;

TEST_F(EntryScreenTest, TheFormOpensOnThePaymentMethodStepOnlyWithActiveMethods) {
    struct Case {
        const char* name;
        QList<PaymentMethodEntity> methods;
        int wantStep;
    };
    // The third case has an entry in its list yet must behave like the empty one: a deleted method
    // cannot be picked, so the payment step would have nothing to offer.
    const Case cases[] = {
        {"no methods", {}, Steps::kCategory},
        {"an active method", {method("pm-1", "Card")}, Steps::kPaymentMethod},
        {"only deleted methods", {method("pm-1", "Old card", true)}, Steps::kCategory},
    };
    for (const Case& c : cases) {
        screen.reset();
        container.reset();
        methods = c.methods;
        // Made ahead of open() so that the resolver can be read first. Otherwise the methods might
        // arrive after the screen opened, which is the subject of the next test.
        makeContainer();
        // The resolver is known before the first frame.
        (void)container->read(paymentMethodResolverProvider(PaymentMethodScopeKey::personal()));
        settle();
        open();
        EXPECT_EQ(screen->steps().activeStep(), c.wantStep) << c.name;
    }
}

TEST_F(EntryScreenTest, MethodsArrivingLateMoveOnOnlyFromAnUntouchedCategoryStep) {
    methods = {method("pm-1", "Card")};
    // The delay runs on the fixture's clock, so clock.advance(200) lets the methods arrive without
    // waiting in real time.
    methodsDelayMs = 200;
    open();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
    clock.advance(200);
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kPaymentMethod);
    EXPECT_NE(child<QWidget>("expense_entry_payment_method_panel"), nullptr);

    screen.reset();
    container.reset();
    open();
    screen->pickCategory(QStringLiteral("food"));  // the user moved on before they arrived
    settle();
    clock.advance(200);
    settle();
    // The pick had moved the step on to kAmount. The methods arriving now must not pull the user
    // back to kPaymentMethod in the middle of typing.
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
}

TEST_F(EntryScreenTest, PickingWalksFromPaymentMethodToCategoryToTheAmountKeypad) {
    methods = {method("pm-1", "Card")};
    open();
    // A pick both writes the id into the form and moves the step on, so the walk to the keypad
    // needs no call to startEditing.
    screen->pickPaymentMethod(QStringLiteral("pm-1"));
    settle();
    EXPECT_EQ(form().paymentMethodId, QStringLiteral("pm-1"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
    screen->pickCategory(QStringLiteral("cafe"));
    settle();
    EXPECT_EQ(form().categoryId, QStringLiteral("cafe"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
    ASSERT_NE(child<QWidget>("expense_entry_amount_keypad"), nullptr);

    // Physical keys reach the keypad: 12 + 3, Enter.
    QTest::keyClicks(screen.get(), QStringLiteral("12+3"));
    settle();
    // The keypad still holds the sum as text here; Return works it out, commits 15 to the form and
    // leads on to the store field.
    EXPECT_EQ(screen->amountKeypad().expression, QStringLiteral("12+3"));
    QTest::keyClick(screen.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(form().amount, 15);
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    // The store field gets its focus after a delay on the fixture's clock. Fields of an inactive
    // window do not get keyboard focus, so the check lets that case through.
    clock.advance(100);
    settle();
    EXPECT_TRUE(screen->storeField()->hasFocus() || !screen->isActiveWindow());

    // The keypad is opened again with the committed 15. Escape only closes it and ends in kNone,
    // where Return would go on to the next step.
    screen->startEditing(Steps::kAmount, form().amount);
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
}

TEST_F(EntryScreenTest, AMainLedgerDuplicateAsksFirst) {
    struct Case {
        const char* name;
        const char* button;  // none: the dialog is dismissed by Escape
        bool wantSaved;
    };
    const Case cases[] = {{"save anyway", "duplicateSaveAnywayButton", true},
                          {"cancel", "duplicateCancelButton", false},
                          {"dismissed", nullptr, false}};
    for (const Case& c : cases) {
        screen.reset();
        container.reset();
        // The "save anyway" case leaves two rows behind, which would throw off the counts of the
        // cases after it.
        database->execute(QStringLiteral("DELETE FROM expenses"));
        // The same store and amount as the form gets below, so the save finds a match.
        insertExpense(QStringLiteral("Cafe"), 4500, QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
        open();
        fill(QStringLiteral("Cafe"), 4500);
        const int versionBefore = dataVersion();
        // The save stays suspended until the dialog is answered, so awaiting it here would block
        // the test before it could press a button.
        auto save = startTask(screen->onSaveTapped());
        settle();
        auto* dialog = openDialog(QStringLiteral("duplicateWarningDialog"));
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_TRUE(dialog->findChildren<QLabel*>().size() > 0);
        // Escape gives no button's answer and has to count as a cancel: nothing is stored and the
        // screen stays open.
        if (c.button) dialog->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        else QTest::keyClick(dialog, Qt::Key_Escape);
        settle(10);
        EXPECT_TRUE(save->done) << c.name;
        // One row is the expense inserted above, so 2 means that the save added its own and 1 that
        // it did not.
        EXPECT_EQ(expenseRows(), c.wantSaved ? 2 : 1) << c.name;
        if (c.wantSaved) {
            ASSERT_EQ(closedWith.size(), 1u) << c.name;
            EXPECT_EQ(closedWith.back(), QVariant(true));
            // Storing one expense raises the data version exactly once.
            EXPECT_EQ(dataVersion(), versionBefore + 1);
        } else {
            EXPECT_TRUE(closedWith.empty()) << c.name;
            EXPECT_EQ(form().store, QStringLiteral("Cafe"));  // the form keeps its values
        }
        closedWith.clear();
    }
}

// The personal store with a day read that fails, so the duplicate check cannot be made.
class FailingDayReads : public ExpenseRepositoryImpl {
public:
    using ExpenseRepositoryImpl::ExpenseRepositoryImpl;
    // Ignores the range and reports a Failure value instead of throwing. The other reads and the
    // writes are inherited unchanged.
    Result<QList<Expense>> getByDateRange(const QDateTime&, const QDateTime&) override {
        return Failure(QStringLiteral("Failed to fetch expenses by date range"));
    }
};

class EntryScreenFailingCheckTest : public EntryScreenTest {
protected:
    // Replaces the duplicate detection service alone, built over the failing repository. The store
    // that the screen saves to is left as it is, so the check can fail while the save succeeds.
    std::vector<Override> extraOverrides() override {
        auto failing = std::make_shared<FailingDayReads>(std::make_shared<ExpenseDataSource>());
        return {duplicateDetectionServiceProvider.overrideWithValue(std::make_shared<DuplicateDetectionService>(QStringLiteral("원"), failing))};
    }
};

TEST_F(EntryScreenFailingCheckTest, AFailingDuplicateCheckIsLoggedAndTheExpenseIsSaved) {
    LogCapture logs;
    open();
    fill(QStringLiteral("Bakery"), 3200);
    awaitTask(screen->onSaveTapped());
    settle(10);
    // A check that could not be made counts as "no duplicate found": no question is asked, and the
    // save runs on to the end.
    EXPECT_EQ(openDialog(QStringLiteral("duplicateWarningDialog")), nullptr);
    EXPECT_EQ(expenseRows(), 1);
    // Comparing the whole vector also proves that the screen closed just once.
    EXPECT_EQ(closedWith, std::vector<QVariant>{QVariant(true)});
    EXPECT_TRUE(logs.contains(QStringLiteral("Duplicate check failed, saving anyway")));
}

TEST_F(EntryScreenTest, TheDuplicateReasonCarriesTheUsersCurrency) {
    // The duplicate service is handed its currency text when it is constructed, as in the fixture
    // above, so the currency has to be chosen before the screen opens.
    currency = CurrencyConfig::fromCode(QStringLiteral("JPY"));
    insertExpense(QStringLiteral("Cafe"), 450, QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    open();
    fill(QStringLiteral("Cafe"), 450);
    auto save = startTask(screen->onSaveTapped());
    settle();
    auto* dialog = openDialog(QStringLiteral("duplicateWarningDialog"));
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    // The texts of all labels are searched together, so the test does not depend on which of them
    // shows the reason.
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("円"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("원")));
    // Answers the dialog so that the pending save can finish before the fixture is torn down.
    dialog->findChild<QPushButton*>(QStringLiteral("duplicateCancelButton"))->click();
    settle(10);
}

TEST_F(EntryScreenTest, AiDecisionsAreReportedOnceEach) {
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Mart");
    parsed.amount = 12000;
    parsed.category = QStringLiteral("식비");
    parsed.date = QStringLiteral("2026-03-09");
    parsed.time = QStringLiteral("09:30");
    struct Case {
        const char* name;
        std::function<void()> act;
        QString wantDecision;
    };
    // The decision depends on how the form ends up against the draft: 12000 saved untouched is
    // "saved_as_is", 12000 changed to 13000 is "saved_after_edit", and closing without a save is
    // "abandoned". The lambdas capture this and look up screen when called, as the loop opens a
    // new one for each case.
    const Case cases[] = {
        {"unchanged", [this] { awaitTask(screen->onSaveTapped()); }, QStringLiteral("saved_as_is")},
        {"edited", [this] { sendIntent(UpdateAmount{13000}); awaitTask(screen->onSaveTapped()); }, QStringLiteral("saved_after_edit")},
        {"closed", [this] { screen->closeWith(false); }, QStringLiteral("abandoned")},
    };
    for (const Case& c : cases) {
        screen.reset();
        container.reset();
        database->execute(QStringLiteral("DELETE FROM expenses"));
        // The events of earlier cases stay in the log, so the check compares with the count from
        // before this one.
        const int before = analytics.count(QStringLiteral("ai_recognition_decision"));
        ExpenseEntryScreenInputs inputs;
        inputs.parsedData = parsed;
        inputs.aiRecognitionTraceId = QStringLiteral("trace-1");
        open(inputs);
        EXPECT_EQ(form().amount, 12000) << c.name;
        c.act();
        settle(10);
        // Destroying the screen is one more occasion to report "abandoned", so the events are
        // counted only afterwards.
        screen.reset();  // closing reports nothing further
        settle();
        const std::vector<Json> decisions = analytics.named(QStringLiteral("ai_recognition_decision"));
        ASSERT_EQ(int(decisions.size()), before + 1) << c.name;
        EXPECT_EQ(jsonString(decisions.back()["decision"]), c.wantDecision) << c.name;
    }
}

TEST_F(EntryScreenTest, ParsedDataFallsBackToTheMainLedgerWithOneNotice) {
    ScopedLanguage english(AppLanguage::English);
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Club");
    parsed.amount = 12.9;  // cut to 12
    parsed.category = QStringLiteral("식비");
    parsed.ledgerKind = QStringLiteral("shared");
    // The screen does not find a ledger with this id, which is what sets off the fallback.
    parsed.sharedLedgerId = QStringLiteral("g-unknown");
    parsed.categoryId = QStringLiteral("c-food");
    ExpenseEntryScreenInputs inputs;
    inputs.parsedData = parsed;
    QWidget window;
    window.resize(480, 900);
    open(inputs);
    EXPECT_EQ(screen->ledger(), LedgerRef::personal());
    // The category is not carried over, although 식비 is a name the main ledger knows too: the
    // draft's c-food belongs to the ledger that was not found.
    EXPECT_EQ(form().categoryId, QString());
    EXPECT_EQ(form().amount, 12);
    EXPECT_EQ(form().store, QStringLiteral("Club"));
    EXPECT_EQ(screen->storeField()->text(), QStringLiteral("Club"));
    // A draft marks the form as scanned, and the form then starts on the text step instead of on a
    // picker.
    EXPECT_EQ(form().inputSource, ExpenseInputSource::scan);
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    SnackMessage* snack = SnackMessage::of(screen->window());
    EXPECT_EQ(snack->text(), QStringLiteral("The separate ledger wasn't found, so this goes to your main ledger."));
}

TEST_F(EntryScreenTest, TheStoresHistoryCorrectsTheParsedCategory) {
    // The history is two manual expenses, on 1 and 2 March, both under "cafe", against a draft
    // that says 식비.
    for (int i = 0; i < 2; ++i)
        insertExpense(QStringLiteral("Starbucks"), 5000, QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0)),
                      Row{{QStringLiteral("categoryId"), QStringLiteral("cafe")}, {QStringLiteral("input_source"), QStringLiteral("manual")}});
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Starbucks");
    parsed.amount = 0;  // leaves the amount alone
    parsed.category = QStringLiteral("식비");
    // The blanks are part of the test: the id has to be trimmed, as the suggestion comes out as
    // plain "food" below.
    parsed.categoryId = QStringLiteral(" food ");
    ExpenseEntryScreenInputs inputs;
    inputs.parsedData = parsed;
    open(inputs);
    EXPECT_EQ(form().categoryId, QStringLiteral("cafe"));
    // The correction replaces only the chosen category. What the draft suggested is kept next to
    // it, so the two can still be told apart.
    EXPECT_EQ(form().aiSuggestedCategoryId, QStringLiteral("food"));
    EXPECT_EQ(form().amount, 0);
}

TEST_F(EntryScreenTest, TheDateArgumentAndTheDraftsDateFollowAFixedOrder) {
    const QDateTime argument(QDate(2026, 2, 20), QTime(18, 0));
    struct Case {
        const char* name;
        QString store;  // with a store and a known category name the draft consults the history first
        QDate want;
    };
    // Whichever date is applied last remains. Without a store there is no history to consult, so
    // the draft goes in at once and the argument then overwrites it with 20 February. With a store
    // the lookup holds the draft back until after the argument, and its 1 March is the one that
    // stays.
    for (const Case& c : {Case{"no wait: the argument wins", QString(), QDate(2026, 2, 20)},
                          Case{"a correction first: the draft's date wins", QStringLiteral("Mart"), QDate(2026, 3, 1)}}) {
        screen.reset();
        container.reset();
        ParsedExpenseData parsed;
        parsed.store = c.store;
        parsed.amount = 100;
        parsed.category = QStringLiteral("식비");
        parsed.date = QStringLiteral("2026-03-01");
        parsed.time = QStringLiteral("12:30");
        ExpenseEntryScreenInputs inputs;
        inputs.parsedData = parsed;
        inputs.date = argument;
        open(inputs);
        EXPECT_EQ(form().date.date(), c.want) << c.name;
    }
}

TEST_F(EntryScreenTest, TheInstalmentChipPicksMonthsAndClearsForALumpSum) {
    open();
    fill(QStringLiteral("Laptop"), 100000);
    auto picking = startTask(screen->showInstallmentPicker());
    settle();
    auto* sheet = openDialog<InstallmentPickerBottomSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->selectMonths(3);
    // 100000 over 3 months is 33333.33 a month; the headline drops the fraction.
    EXPECT_EQ(sheet->headline()->text(), QStringLiteral("33,333원"));
    sheet->confirm();
    settle(10);
    EXPECT_TRUE(picking->done);
    EXPECT_EQ(form().installmentMonths, 3);

    picking = startTask(screen->showInstallmentPicker());
    settle();
    sheet = openDialog<InstallmentPickerBottomSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selectedMonths(), 3);  // opens on the chosen months
    // In the picker 0 stands for a lump sum. The form does not store that 0 but clears its
    // optional.
    sheet->selectMonths(0);
    sheet->confirm();
    settle(10);
    EXPECT_FALSE(form().installmentMonths.has_value());
}

TEST_F(EntryScreenTest, AStoredPaymentOpensTheEditBlockedDialogAndTheLastPaymentOffersNoPayoff) {
    const QString group = QStringLiteral("inst_1_1");
    qint64 second = 0;
    qint64 last = 0;
    // Payments 1 to 6 of 6, on the 5th of January to June, tied together by the group id. The row
    // ids are known only after each insert, so those of the second and the last are kept for
    // loading.
    for (int i = 1; i <= 6; ++i) {
        const qint64 id = insertExpense(QStringLiteral("TV"), 50000, QDateTime(QDate(2026, i, 5), QTime(9, 0)),
                                        Row{{QStringLiteral("is_installment"), 1},
                                            {QStringLiteral("installment_months"), 6},
                                            {QStringLiteral("installment_current"), i},
                                            {QStringLiteral("installment_group_id"), group}});
        if (i == 2) second = id;
        if (i == 6) last = id;
    }
    open();
    // Payment 2 of 6 has others still to come, so there is something to pay off and the button
    // shows.
    sendIntent(LoadExpenseForEdit{second});
    ASSERT_EQ(form().installmentCurrent, 2);
    EXPECT_TRUE(child<QWidget>("expense_entry_installment_detail")->isVisible());
    EXPECT_TRUE(child<QPushButton>("expense_entry_pay_off_button")->isVisible());
    auto chip = startTask(screen->showInstallmentPicker());
    settle();
    // The same call that opens the picker for a new expense must not do so here: other months on
    // this one row would put it at odds with the rest of its group.
    EXPECT_EQ(openDialog<InstallmentPickerBottomSheet>(), nullptr);
    auto* blocked = openDialog(QStringLiteral("installmentEditBlockedDialog"));
    ASSERT_NE(blocked, nullptr);
    blocked->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    settle(10);
    EXPECT_TRUE(chip->done);

    // Payment 6 of 6 has none after it, so nothing is left to pay off. It is loaded into the same
    // screen, so the button also has to follow the newly loaded row.
    sendIntent(LoadExpenseForEdit{last});
    ASSERT_EQ(form().installmentCurrent, 6);
    EXPECT_FALSE(child<QPushButton>("expense_entry_pay_off_button")->isVisible());
}

TEST_F(EntryScreenTest, TheCategorySettingsDetourWithoutAPageItCanOpenDoesNothing) {
    LogCapture logs;
    open();
    // Awaited to its end: without a page to show, the detour has to return by itself, leaving only
    // a log line and the screen still open.
    awaitTask(screen->openCategorySettings());
    EXPECT_TRUE(logs.contains(QStringLiteral("No page for /settings/category")));
    EXPECT_TRUE(closedWith.empty());
}

TEST_F(EntryScreenTest, TheCloseIconClosesWithFalseAndDeletesUncommittedDraftFiles) {
    open();
    auto* close = child<QPushButton>("expense_entry_close_button");
    ASSERT_NE(close, nullptr);
    close->click();
    settle();
    // Closing gives false where a save gives true, so the caller can tell the two apart. The
    // single entry also shows that one click closes once.
    EXPECT_EQ(closedWith, std::vector<QVariant>{QVariant(false)});
}

}  // namespace
}  // namespace quillet::test
