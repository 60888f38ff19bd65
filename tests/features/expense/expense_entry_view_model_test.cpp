/*
 * Runs the expense entry view model over repositories and services that write to a test database,
 * with a fake clock and with recorded pushes and analytics. Intents go in one at a time, and the
 * outcome is read from the view model's state, which is a ready form, a saved result or an error,
 * and then compared with the stored rows. Editing begins by loading a stored expense; saving or
 * updating ends the form, so a further edit has to load again. The view model and both services
 * share one scripted repository, so a failure set there reaches whichever of them writes.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/domain/installment_service.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet::test {
namespace {

using namespace expense_entry;

// The personal store with writes that can be made to fail, throw or wait.
class ScriptedRepository : public ExpenseRepositoryImpl {
public:
    using ExpenseRepositoryImpl::ExpenseRepositoryImpl;
    // While set, save returns this message as a failure and stores nothing.
    std::optional<QString> saveFailure;
    // Checked before saveFailure, so the exception wins when both are set.
    bool saveThrows = false;
    // The wait comes before the failures and the write, so a delayed save has not touched the
    // database yet.
    qint64 saveDelayMs = 0;
    // Counts calls, not stored rows: it goes up before the wait and before a scripted failure.
    int saves = 0;
    std::optional<QString> groupUpdateFailure;

    QCoro::Task<Result<qint64>> save(Expense expense) override {
        ++saves;
        if (saveDelayMs > 0) co_await delay(saveDelayMs);
        // Thrown inside a coroutine, so the exception is kept in the task and reaches the caller
        // when it awaits the result.
        if (saveThrows) throw std::runtime_error("disk unplugged");
        if (saveFailure) co_return Failure(*saveFailure);
        Result<qint64> saved = Failure(QString());
        saved = co_await ExpenseRepositoryImpl::save(std::move(expense));
        co_return saved;
    }
    // A plain call, unlike save. The scripted failure returns before the real update, so the rows
    // of the group stay as they were.
    Result<int> updateInstallmentGroup(double amount, const QString& categoryId, const QString& groupId,
                                       const std::optional<QString>& memo, const QString& store) override {
        if (groupUpdateFailure) return Failure(*groupUpdateFailure);
        return ExpenseRepositoryImpl::updateInstallmentGroup(amount, categoryId, groupId, memo, store);
    }
};

class ExpenseEntryViewModelTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        // Must run first, as the insert below needs the database.
        ExpenseStoreTest::SetUp();
        // The category's name, 식비, comes back in several tests as the store of an expense saved
        // without one.
        database->execute("INSERT OR REPLACE INTO categories (id, name, emoji, sortOrder, isDefault) VALUES ('food', '식비', 'restaurant', 0, 1)");
        viewModel = makeViewModel(installments);
    }
    // Gives a new, empty form over the same repositories and database, so stored rows outlive it.
    // The instalment service is a parameter because one test runs without it. The categories are
    // loaded before it returns, which leaves the state ready for form().
    std::unique_ptr<ExpenseEntryViewModel> makeViewModel(std::shared_ptr<InstallmentService> installmentService) {
        auto made = std::make_unique<ExpenseEntryViewModel>(repository, fixedService, std::move(installmentService));
        send(*made, LoadCategories{});
        return made;
    }

    // Waits until the intent is fully handled, so the state can be read right after it. A test
    // that needs an intent still in progress uses startTask instead.
    static void send(ExpenseEntryViewModel& target, ExpenseEntryIntent intent) { awaitTask(target.onIntent(std::move(intent))); }
    void send(ExpenseEntryIntent intent) { send(*viewModel, std::move(intent)); }
    void sendAll(std::initializer_list<ExpenseEntryIntent> intents) {
        // Each intent finishes before the next begins, so the order in the list matters.
        for (const ExpenseEntryIntent& intent : intents) send(intent);
    }
    // A different state is reported with its text, and std::get then throws, which ends the test.
    // Call it again after each intent instead of keeping the reference, since the state it points
    // into changes; a value needed later has to be copied.
    const ExpenseEntryReady& form() const {
        EXPECT_TRUE(std::holds_alternative<ExpenseEntryReady>(viewModel->state())) << toString(viewModel->state()).toStdString();
        return std::get<ExpenseEntryReady>(viewModel->state());
    }
    // Calling it without using the result is a check too: the test fails unless the form ended as
    // saved.
    const ExpenseEntrySaved& saved() const {
        EXPECT_TRUE(std::holds_alternative<ExpenseEntrySaved>(viewModel->state())) << toString(viewModel->state()).toStdString();
        return std::get<ExpenseEntrySaved>(viewModel->state());
    }
    // The row must exist, because the optional is dereferenced unchecked.
    Expense stored(qint64 id) { return *repository->getById(id).value(); }
    // The argument goes into the SQL as its condition. The default "1" holds for each row, so it
    // also counts templates marked as deleted.
    int templates(const char* where = "1") {
        return database->queryValue(QStringLiteral("SELECT COUNT(*) FROM fixed_expenses WHERE %1").arg(where)).toInt();
    }
    // Inserts an expense at "Cafe" on 10 January 2026 and returns its id; extra supplies further
    // columns.
    qint64 editable(Row extra = {}) { return insertRow("Cafe", localMs(QDate(2026, 1, 10)), extra); }

    // A new form takes its date from this clock, which is why tests that select no date expect 15
    // January 2026, 10:00.
    FakeClock clock{QDateTime(QDate(2026, 1, 15), QTime(10, 0))};
    RecordingPushTarget push;
    RecordedAnalytics analytics;
    // The lambda captures the fixture and returns the address of its push member, so the
    // repository must not be used after the fixture is gone.
    std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    std::shared_ptr<FixedExpenseRepositoryImpl> fixedRepository = std::make_shared<FixedExpenseRepositoryImpl>(
        std::make_shared<FixedExpenseDataSource>(ExpenseStoreContext{.pushTarget = [this] { return &push; }}));
    std::shared_ptr<FixedExpenseService> fixedService = std::make_shared<FixedExpenseService>(fixedRepository, repository);
    std::shared_ptr<InstallmentService> installments = std::make_shared<InstallmentService>(repository);
    // Declared last and so destroyed first, while the services and the push target it works with
    // still exist.
    std::unique_ptr<ExpenseEntryViewModel> viewModel;
};

TEST_F(ExpenseEntryViewModelTest, FieldIntentsChangeTheFormAsTheScreensExpect) {
    PurchaseItem item{.name = "Latte", .quantity = 1, .unitPrice = 450, .totalPrice = 450};
    struct Case {
        const char* name;
        std::vector<ExpenseEntryIntent> intents;
        std::function<void(const ExpenseEntryReady&)> check;
    };
    const std::vector<Case> cases{
        {"amount, store and memo as typed", {UpdateAmount{500}, UpdateStore{" Cafe "}, UpdateMemo{"a\nb"}},
         [](const ExpenseEntryReady& f) {
             EXPECT_EQ(f.amount, 500);
             // The spaces around the store name stay in the form while it is being filled in.
             EXPECT_EQ(f.store, " Cafe ");
             EXPECT_EQ(f.memo, "a\nb");
         }},
        {"category and payment method", {SelectCategory{"food"}, SelectPaymentMethod{QString("card")}},
         [](const ExpenseEntryReady& f) {
             EXPECT_EQ(f.selectedCategory()->name, "식비");
             EXPECT_EQ(f.paymentMethodId, "card");
         }},
        {"no payment method is the empty text", {SelectPaymentMethod{QString("card")}, SelectPaymentMethod{std::nullopt}},
         [](const ExpenseEntryReady& f) { EXPECT_EQ(f.paymentMethodId, ""); }},
        {"receipt-parsed data", {SetInputSource{ExpenseInputSource::scan, QString("food")}, SetPurchaseItems{{item}}, SetReceiptImagePath{"/tmp/r.jpg"}},
         [](const ExpenseEntryReady& f) {
             EXPECT_EQ(f.inputSource, ExpenseInputSource::scan);
             EXPECT_EQ(f.aiSuggestedCategoryId, QString("food"));
             EXPECT_EQ(f.items.size(), 1);
             // The item's total is 450, so an amount of 0 shows that setting items differs from
             // editing them, which the next case covers.
             EXPECT_EQ(f.amount, 0);  // set items leave the amount alone
             EXPECT_EQ(f.receiptImagePath, QString("/tmp/r.jpg"));
         }},
        {"edited items carry the amount", {EditPurchaseItems{{item}}}, [](const ExpenseEntryReady& f) { EXPECT_EQ(f.amount, 450); }},
        {"fixed expense drops the instalments and restores the date", {SelectInstallment{3}, ToggleRegisterAsFixedExpense{true},
                                                                       SelectDate{QDateTime(QDate(2026, 2, 1), QTime(9, 0))},
                                                                       ToggleRegisterAsFixedExpense{false}},
         [](const ExpenseEntryReady& f) {
             EXPECT_FALSE(f.installmentMonths);
             EXPECT_FALSE(f.registerAsFixedExpense);
             // The form moved to 1 February while the switch was on. Turning it off brings back
             // the date held before, here the clock's time.
             EXPECT_EQ(f.date, QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
         }},
        {"instalments chosen and cleared", {SelectInstallment{3}}, [](const ExpenseEntryReady& f) { EXPECT_TRUE(f.hasInstallment()); }},
        {"exclusion of an unlinked expense applies at once", {ToggleExcludedFromBudget{true}},
         [](const ExpenseEntryReady& f) {
             EXPECT_TRUE(f.isExcludedFromBudget);
             // An expense linked to a template asks first; that path is tested with the linked
             // edits further down.
             EXPECT_FALSE(f.showBudgetExclusionDialog);
         }},
        {"removing the image of a new expense changes nothing", {ReceiptImageRemoved{}},
         [](const ExpenseEntryReady& f) { EXPECT_FALSE(f.originalExpense); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new view model the input of one case would carry over into the next.
        viewModel = makeViewModel(installments);
        // A copy, so it still describes the empty form once the intents have run.
        const ExpenseEntryReady fresh = form();
        EXPECT_FALSE(fresh.canSave());
        for (const ExpenseEntryIntent& intent : c.intents) send(intent);
        c.check(form());
    }
    // An unchanged payment method publishes nothing.
    int published = 0;
    // Connected only after the loop, so the changes made by the cases are not counted.
    QObject::connect(viewModel.get(), &ExpenseEntryViewModel::stateChanged, [&] { ++published; });
    // The last case left the payment method as empty text, and no value means the same, so there
    // is nothing to announce.
    send(SelectPaymentMethod{std::nullopt});
    EXPECT_EQ(published, 0);
}

TEST_F(ExpenseEntryViewModelTest, SavingStoresTheFormPushesItAndReportsAddTransaction) {
    PurchaseItem item{.name = "Latte", .quantity = 1, .unitPrice = 450, .totalPrice = 450};
    // The amount of 4500 differs from the item's 450 on purpose: set items must not overwrite it
    // on the way to the store.
    sendAll({UpdateAmount{4500}, SelectCategory{"food"}, UpdateMemo{"with friends"}, SelectPaymentMethod{QString("card")},
             SetPurchaseItems{{item}}, SetInputSource{ExpenseInputSource::scan, QString("food")}});
    send(SaveExpense{});
    const qint64 id = saved().savedExpenseId;
    const Expense expense = stored(id);
    EXPECT_EQ(expense.store, "식비");  // empty store: the category's name
    EXPECT_EQ(expense.amount, 4500);
    EXPECT_EQ(expense.date, QDateTime(QDate(2026, 1, 15), QTime(10, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(expense.memo, QString("with friends"));
    EXPECT_EQ(expense.paymentMethodId, QString("card"));
    EXPECT_EQ(expense.inputSource, ExpenseInputSource::scan);
    EXPECT_EQ(expense.items.size(), 1);
    EXPECT_FALSE(expense.isFixedExpense);
    EXPECT_TRUE(expense.cloudId.has_value());
    // One expense gives exactly one pushed row.
    EXPECT_EQ(push.rowPushes(), 1);
    ASSERT_EQ(analytics.count("add_transaction"), 1);
    EXPECT_EQ(analytics.named("add_transaction")[0]["has_payment_method"], true);
    // The form was not registered as a fixed expense, so there is no change to report.
    EXPECT_FALSE(saved().fixedExpenseChange);
}

TEST_F(ExpenseEntryViewModelTest, SaveRefusesAnEmptyAmountAndFallsBackToOther) {
    send(SaveExpense{});
    EXPECT_EQ(form().errorMessage, QString("Please enter an amount"));
    // The refusal comes before the repository is called at all.
    EXPECT_EQ(repository->saves, 0);
    // The refused form stays usable, so the same one goes on with an amount.
    sendAll({UpdateAmount{1}, SaveExpense{}});
    // With neither a store nor a category there is no name to borrow.
    EXPECT_EQ(stored(saved().savedExpenseId).store, "Other");
    // The form holds a missing payment method as empty text, but the row stores it as no value.
    EXPECT_FALSE(stored(saved().savedExpenseId).paymentMethodId);
}

// Months are numbers made of year and month, and the clock stands in January 2026. A form dated in
// that month or later marks its own month as registered: 202601 starts in 202602, and 202612
// starts in 202701. December 2025 is already past, so the mark is 202600, one below the current
// month as a number, and the template starts in 202601.
TEST_F(ExpenseEntryViewModelTest, TheFixedExpenseSwitchCreatesATemplateFromTheFormsMonth) {
    struct Case {
        QDate date;
        qint64 lastRegistered;
        int start;
    };
    for (const Case& c : {Case{QDate(2025, 12, 20), 202600, 202601}, Case{QDate(2026, 1, 20), 202601, 202602},
                          Case{QDate(2026, 12, 3), 202612, 202701}}) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        viewModel = makeViewModel(installments);
        sendAll({UpdateAmount{30000}, UpdateStore{"Gym"}, SelectCategory{"food"}, SelectDate{QDateTime(c.date, QTime(8, 0))},
                 ToggleRegisterAsFixedExpense{true}, SaveExpense{}});
        const Expense expense = stored(saved().savedExpenseId);
        // Fatal, because the id is dereferenced to fetch the template.
        ASSERT_TRUE(expense.fixedExpenseId);
        EXPECT_TRUE(expense.isFixedExpense);
        const FixedExpense fixed = *fixedService->getFixedExpense(*expense.fixedExpenseId).value();
        EXPECT_EQ(fixed.lastRegisteredMonth, c.lastRegistered);
        // The payment day is the day of the form's date, for example 20 for 20 December.
        EXPECT_EQ(fixed.paymentDay, c.date.day());
        EXPECT_EQ(saved().fixedExpenseChange,
                  std::optional<FixedExpenseChangeInfo>(FixedExpenseCreated{"Gym", 30000, c.date.day(), c.start}));
    }
}

TEST_F(ExpenseEntryViewModelTest, AFailedOrThrowingInsertRollsTheNewTemplateBack) {
    struct Case {
        const char* name;
        std::function<void(ScriptedRepository&)> script;
        QString message;
    };
    // Both ways of failing must end alike: a returned failure shows its message, and an exception
    // shows its own text.
    for (const Case& c : {Case{"failure", [](ScriptedRepository& r) { r.saveFailure = "Failed to save expense: disk full"; },
                               "Failed to save expense: disk full"},
                          Case{"error", [](ScriptedRepository& r) { r.saveThrows = true; }, "disk unplugged"}}) {
        SCOPED_TRACE(c.name);
        viewModel = makeViewModel(installments);
        c.script(*repository);
        // The template and the expense are two separate writes, so a failed expense must not leave
        // a live template behind.
        sendAll({UpdateAmount{30000}, SelectCategory{"food"}, ToggleRegisterAsFixedExpense{true}, SaveExpense{}});
        EXPECT_EQ(form().errorMessage, c.message);
        // If this stayed set, the form would ignore further attempts to save.
        EXPECT_FALSE(form().isSaving);
        // The store was left empty. The form comes back with the category's name, which the save
        // had filled in.
        EXPECT_EQ(form().store, "식비");
        // Counts only templates not marked as deleted, so the rolled back one may remain as a
        // marked row.
        EXPECT_EQ(templates("deleted_at IS NULL"), 0);
        EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), 0);
        *repository = ScriptedRepository(std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    }
}

TEST_F(ExpenseEntryViewModelTest, ASecondSaveWhileOneRunsIsIgnored) {
    // Holds the first save in its wait, so that the second intent arrives while the first is still
    // running.
    repository->saveDelayMs = 100;
    sendAll({UpdateAmount{500}, SelectCategory{"food"}});
    // startTask returns without waiting for the end, unlike send, which would not come back before
    // the save was done.
    auto first = startTask(viewModel->onIntent(SaveExpense{}));
    EXPECT_TRUE(form().isSaving);
    auto second = startTask(viewModel->onIntent(SaveExpense{}));
    // 200 ms is past the delay of 100 ms, so the first save can write and finish.
    clock.advance(200);
    // The ignored intent must complete too, not hang.
    ASSERT_TRUE(first->done && second->done);
    EXPECT_EQ(repository->saves, 1);
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), 1);
    saved();
}

TEST_F(ExpenseEntryViewModelTest, InstalmentsSaveASeriesThatKeepsTheForm) {
    sendAll({UpdateAmount{100000}, SelectCategory{"food"}, SelectPaymentMethod{QString("card")}, ToggleExcludedFromBudget{true},
             SelectInstallment{3}, SaveExpense{}});
    // The saved id is that of the first payment, and its group id leads to the others.
    const Expense first = stored(saved().savedExpenseId);
    EXPECT_EQ(first.installmentCurrent, 1);
    const QList<Expense> series = repository->getByInstallmentGroupId(*first.installmentGroupId).value();
    ASSERT_EQ(series.size(), 3);
    for (const Expense& payment : series) {
        // Payment method and budget exclusion are copied to each payment, not just to the first.
        EXPECT_EQ(payment.paymentMethodId, QString("card"));
        EXPECT_TRUE(payment.isExcludedFromBudget);
    }
    // A series is reported as installment_created and not also as a single transaction.
    EXPECT_EQ(analytics.count("add_transaction"), 0);
    EXPECT_EQ(analytics.count("installment_created"), 1);

    // Without the instalment service the form saves one expense.
    viewModel = makeViewModel(nullptr);
    sendAll({UpdateAmount{100000}, SelectCategory{"food"}, SelectInstallment{3}, SaveExpense{}});
    // No group id means that the months chosen in the form did not produce a series.
    EXPECT_FALSE(stored(saved().savedExpenseId).installmentGroupId);
    // The event still says that the form had instalments selected, although one expense was
    // stored. back() picks the newest event.
    EXPECT_EQ(analytics.named("add_transaction").back()["has_installment"], true);
}

TEST_F(ExpenseEntryViewModelTest, EditingLoadsTheExpenseAndALateCategoryLoadKeepsTheForm) {
    const qint64 id = editable(Row{{"amount", 12.9}, {"memo", "old"}, {"payment_method_id", "card"}});
    send(LoadExpenseForEdit{id});
    // The form works in whole units and cuts the fraction off: 12.9 becomes 12, not 13.
    EXPECT_EQ(form().amount, 12);
    EXPECT_EQ(form().editingExpenseId, id);
    EXPECT_EQ(form().paymentMethodId, "card");
    send(UpdateMemo{"new"});
    send(LoadCategories{});  // the category list comes back after the edit form
    // A reload that rebuilt the form would bring back "old" and leave edit mode.
    EXPECT_EQ(form().memo, "new");
    EXPECT_TRUE(form().isEditMode());

    send(UpdateExpense{});
    // An update keeps the row's id instead of inserting a new row.
    EXPECT_EQ(saved().savedExpenseId, id);
    const Expense edited = stored(id);
    EXPECT_EQ(edited.amount, 12.9);  // the fraction stays when the amount was not changed
    EXPECT_EQ(edited.memo, QString("new"));
    EXPECT_EQ(analytics.count("edit_transaction"), 1);

    send(LoadExpenseForEdit{999});
    // No row has the id 999, so the state is an error and not a form; form() would fail here.
    EXPECT_EQ(std::get<ExpenseEntryError>(viewModel->state()).message, "Expense not found");
}

// Whether the stored fraction stays is decided by an edit of the amount
// field, not by comparing whole units: 12 set on purpose is 12.
TEST_F(ExpenseEntryViewModelTest, AnOpenedAmountKeepsItsCentsUntilTheFieldIsEdited) {
    struct Case {
        const char* name;
        std::vector<ExpenseEntryIntent> edits;
        // The amount expected in the row after the update.
        double saved;
    };
    // The first value of UpdateAmount is in whole units, the second the exact amount. Given alone,
    // 12 is stored as 12.0. Typing 13 and then 12 with 12.9 stores 12.9, since the last edit
    // decides.
    const Case cases[] = {
        {"memo only", {UpdateMemo{"new"}}, 12.9},
        {"12 typed on purpose", {UpdateAmount{12}}, 12.0},
        {"cents typed", {UpdateAmount{15, 15.25}}, 15.25},
        {"typed and typed back", {UpdateAmount{13}, UpdateAmount{12, 12.9}}, 12.9},
    };
    for (const Case& c : cases) {
        // Each case gets its own row, so an amount saved by one case is not the start of the next.
        const qint64 id = editable(Row{{"amount", 12.9}});
        send(LoadExpenseForEdit{id});
        for (const ExpenseEntryIntent& edit : c.edits) send(edit);
        send(UpdateExpense{});
        EXPECT_EQ(stored(id).amount, c.saved) << c.name;
    }
}

TEST_F(ExpenseEntryViewModelTest, EditingALinkedExpenseAsksBeforeUnlinkingAndBeforeChangingTheExclusion) {
    // The template that the row below is linked to by its id.
    const FixedExpense fixed = fixedService->addFixedExpense(5000, QString("food"), 202601, "Gym", 10).value();
    const qint64 id = editable(Row{{"fixed_expense_id", fixed.id}, {"is_fixed_expense", 1}, {"is_excluded_from_budget", 1}});
    send(LoadExpenseForEdit{id});
    // The intent only raises the question; the value in the form stays until it is confirmed.
    send(ToggleExcludedFromBudget{false});
    EXPECT_TRUE(form().showBudgetExclusionDialog);
    EXPECT_TRUE(form().isExcludedFromBudget);
    send(DismissBudgetExclusionDialog{});
    EXPECT_TRUE(form().isExcludedFromBudget);
    // The dismissal closed the question, so the switch has to be sent again before there is
    // something to confirm.
    sendAll({ToggleExcludedFromBudget{false}, ConfirmBudgetExclusionChange{}});
    EXPECT_FALSE(form().isExcludedFromBudget);

    // Same two steps as for the exclusion: the warning opens and the switch stays on until the
    // answer.
    send(ToggleRegisterAsFixedExpense{false});
    EXPECT_TRUE(form().showUnlinkFixedExpenseWarning);
    EXPECT_TRUE(form().registerAsFixedExpense);
    send(DismissUnlinkWarning{});
    EXPECT_TRUE(form().registerAsFixedExpense);

    // Only the exclusion changed: the row, the template and its rows take it.
    send(UpdateExpense{});
    // The exclusion is not among the fields a change report names, so there is nothing to show.
    EXPECT_FALSE(saved().fixedExpenseChange);
    EXPECT_FALSE(stored(id).isExcludedFromBudget);
    EXPECT_FALSE(fixedService->getFixedExpense(fixed.id).value()->isExcludedFromBudget);

    // The update ended the form, so the row is loaded anew before the second edit.
    send(LoadExpenseForEdit{id});
    sendAll({UpdateAmount{6000}, ToggleRegisterAsFixedExpense{false}, ConfirmUnlinkFixedExpense{}, UpdateExpense{}});
    EXPECT_FALSE(stored(id).fixedExpenseId);
    // Unlinking clears the link on this row and leaves the template in place.
    EXPECT_TRUE(fixedService->getFixedExpense(fixed.id).value().has_value());
}

// The row's store is "Cafe" and the template's is "Gym", yet only the amount is reported. The
// fields are compared with the expense as it was loaded, not with the template, and the report
// carries the row's store.
TEST_F(ExpenseEntryViewModelTest, ALinkedEditReportsWhichFieldsChanged) {
    const FixedExpense fixed = fixedService->addFixedExpense(5000, QString("food"), 202601, "Gym", 10).value();
    const qint64 id = editable(Row{{"fixed_expense_id", fixed.id}, {"is_fixed_expense", 1}});
    send(LoadExpenseForEdit{id});
    sendAll({UpdateAmount{7000}, UpdateExpense{}});
    EXPECT_EQ(saved().fixedExpenseChange,
              std::optional<FixedExpenseChangeInfo>(FixedExpenseFieldsChanged{"Cafe", false, true, false, false}));
}

TEST_F(ExpenseEntryViewModelTest, ASingleExpenseBecomesASeriesAndASeriesRowAsksForTheScope) {
    const qint64 id = editable();
    send(LoadExpenseForEdit{id});
    sendAll({UpdateAmount{3000}, SelectInstallment{3}, UpdateExpense{}});
    // The existing row becomes part of the series under its old id, so two more rows are enough
    // for three payments.
    EXPECT_EQ(saved().savedExpenseId, id);
    const QString groupId = *stored(id).installmentGroupId;
    ASSERT_EQ(repository->getByInstallmentGroupId(groupId).value().size(), 3);

    // Editing payment 1: the row is stored first, then the question.
    send(LoadExpenseForEdit{id});
    // The amount here is that of one payment, not of the whole purchase.
    sendAll({UpdateStore{"Bakery"}, UpdateAmount{1500}, UpdateExpense{}});
    EXPECT_TRUE(form().showInstallmentScopeDialog);
    EXPECT_EQ(stored(id).store, "Bakery");
    const QList<Expense> before = repository->getByInstallmentGroupId(groupId).value();
    // Until the question is answered, the other payments keep their store.
    EXPECT_EQ(before[1].store, "Cafe");

    // A failed group update brings the form back with the failure.
    repository->groupUpdateFailure = "Failed to update installment group";
    // A direct call and not an intent, so the state can be read as soon as it returns.
    viewModel->confirmInstallmentScopeAll();
    EXPECT_EQ(form().errorMessage, QString("Failed to update installment group"));
    EXPECT_FALSE(form().showInstallmentScopeDialog);

    repository->groupUpdateFailure.reset();
    // Confirmed again without a new update, so the pending choice must have outlived the failure.
    viewModel->confirmInstallmentScopeAll();
    EXPECT_EQ(saved().savedExpenseId, id);
    // Held in a local: the loop must not run over a reference into the temporary Result.
    const QList<Expense> after = repository->getByInstallmentGroupId(groupId).value();
    for (const Expense& payment : after) {
        EXPECT_EQ(payment.store, "Bakery");
        // Each payment gets the full 1500; the amount is not divided by three.
        EXPECT_EQ(payment.amount, 1500);
    }
    EXPECT_EQ(analytics.named("installment_payment_modified").back()["modification_type"], "all_installments");
}

TEST_F(ExpenseEntryViewModelTest, EarlyPayoffFiguresAndCompletion) {
    // Five payments of 333.4 each, one a month from January to May.
    for (int current = 1; current <= 5; ++current) {
        insertRow("Laptop", localMs(QDate(2026, current, 5)),
                  Row{{"installment_group_id", "g-1"}, {"is_installment", 1}, {"installment_months", 5},
                      {"installment_current", current}, {"amount", 333.4}});
    }
    // Payment 2 is due and payments 3 to 5 remain. Each amount is cut to whole units before
    // adding: 3 × 333 = 999, although 3 × 333.4 would give 1000.2, and with the current one 1332.
    EXPECT_EQ(viewModel->getEarlyPayoffInfo(2, "g-1"), (EarlyPayoffInfo{333, 999, 3, 1332}));
    // After the last payment nothing is left to pay off early.
    EXPECT_EQ(viewModel->getEarlyPayoffInfo(5, "g-1"), std::nullopt);
    EXPECT_EQ(viewModel->getEarlyPayoffInfo(2, "absent"), std::nullopt);
    // A number no row carries has no figures: another row's would be wrong ones.
    EXPECT_EQ(viewModel->getEarlyPayoffInfo(0, "g-1"), std::nullopt);

    const Result<EarlyPayoffResult> done = viewModel->completeEarlyPayoff(2, "g-1");
    // Fatal, because value() below needs a success.
    ASSERT_TRUE(done.isSuccess()) << done.message().toStdString();
    // Payments 3, 4 and 5 are deleted; the current one and those before it stay.
    EXPECT_EQ(done.value().deletedCount, 3);
    EXPECT_EQ(repository->getByInstallmentGroupId("g-1").value().size(), 2);
    // Returns the number of deleted rows, here the two that the payoff had left.
    EXPECT_EQ(viewModel->deleteInstallmentGroup("g-1").value(), 2);
}

}  // namespace
}  // namespace quillet::test
