/*
 * Holds the state of one entry form and moves it on in answer to intents. Construction starts
 * loading the categories, which ends in a fresh form or an error; loading an expense for editing
 * replaces whatever is shown with a form filled from the stored row. onIntent sends loading,
 * saving and updating to coroutines and the rest to applyFieldIntent, which edits a copy of the
 * ready form and publishes it through setState. Coroutines check that the object still exists
 * after waiting for the categories. The instalment calls at the end go straight to the repository
 * and leave the form state alone.
 */
#include "features/expense/presentation/expense_entry_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/rounding.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "features/expense/data/installment_service_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/domain/purchase_item_amount_sync.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/category_service.h"

#include <QPointer>

#include <cmath>

namespace quillet {

using namespace expense_entry;

namespace {
const QString kTag = QStringLiteral("ExpenseEntry");
}  // namespace

const AutoDisposeProvider<ExpenseEntryViewModel> expenseEntryViewModelProvider{
    [](Ref& ref) {
        return std::make_shared<ExpenseEntryViewModel>(ref.watch(expenseRepositoryProvider), ref.watch(fixedExpenseServiceProvider),
                                                       ref.watch(installmentServiceProvider));
    },
    QStringLiteral("expenseEntryViewModelProvider")};

ExpenseEntryViewModel::ExpenseEntryViewModel(std::shared_ptr<ExpenseRepository> repository,
                                             std::shared_ptr<FixedExpenseService> fixedExpenseService,
                                             std::shared_ptr<InstallmentService> installmentService, QObject* parent)
    : QObject(parent),
      _repository(std::move(repository)),
      _fixedExpenseService(std::move(fixedExpenseService)),
      _installmentService(std::move(installmentService)),
      _state(ExpenseEntryLoading{}) {
    // A QCoro task starts running at once, so this part of the load happens inside the
    // constructor, before anyone can connect to stateChanged. It stands in the body because the
    // load reads _state and the services, which must be initialised by then.
    fireAndForget(loadCategories(), kTag);
}

// The state is replaced before the signal, so a slot reads the new one. The signal goes out even
// when the new state equals the old, and a pointer got from ready() earlier must not be used
// afterwards.
void ExpenseEntryViewModel::setState(ExpenseEntryUiState state) {
    _state = std::move(state);
    emit stateChanged();
}

template <typename Change>
void ExpenseEntryViewModel::editForm(Change&& change) {
    // An intent that arrives while loading, after a save or in the error state is dropped here,
    // without a signal. The change works on a copy, so listeners see its result as one step.
    const ExpenseEntryReady* current = ready();
    if (!current) return;
    ExpenseEntryReady form = *current;
    change(form);
    setState(std::move(form));
}

// The intent is taken by value because the coroutine may outlive the caller's object; `edit` below
// points into this copy.
QCoro::Task<void> ExpenseEntryViewModel::onIntent(ExpenseEntryIntent intent) {
    if (std::holds_alternative<ConfirmUnlinkFixedExpense>(intent)) {
        editForm([](ExpenseEntryReady& form) {
            form.registerAsFixedExpense = false;
            // The date goes back only if switching the option on had stored one. A form loaded
            // with its template link has none stored and keeps its date.
            if (form.savedDateBeforeFixedExpense) form.date = *form.savedDateBeforeFixedExpense;
            form.savedDateBeforeFixedExpense.reset();
            form.showUnlinkFixedExpenseWarning = false;
            form.linkedExpenseCount = 0;
            form.errorMessage.reset();
        });
    } else if (std::holds_alternative<UpdateExpense>(intent)) {
        co_await updateExpense();
    } else if (const auto* edit = std::get_if<LoadExpenseForEdit>(&intent)) {
        co_await loadExpenseForEdit(edit->expenseId);
    } else if (std::holds_alternative<LoadCategories>(intent)) {
        co_await loadCategories();
    } else if (std::holds_alternative<SaveExpense>(intent)) {
        co_await saveExpense();
    } else {
        applyFieldIntent(intent);
    }
}

// Runs without suspending, so the new form is published before the call returns. An intent type
// with no branch below compiles and does nothing, so a new field intent needs its own branch.
void ExpenseEntryViewModel::applyFieldIntent(const ExpenseEntryIntent& intent) {
    // A plain field intent: the field takes the value and any error shown goes.
    const auto setField = [this](auto member, const auto& value) {
        editForm([&](ExpenseEntryReady& form) {
            form.*member = value;
            form.errorMessage.reset();
        });
    };
    std::visit(
        [this, &setField](const auto& action) {
            using T = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<T, SetReceiptImagePath>) {
                editForm([&](ExpenseEntryReady& form) { form.receiptImagePath = action.imagePath; });
            } else if constexpr (std::is_same_v<T, ReceiptImageRemoved>) {
                // The lambda reaches through originalExpense, which a new entry does not have;
                // without this check it would dereference an empty optional.
                if (!ready() || !ready()->originalExpense) return;
                editForm([](ExpenseEntryReady& form) { form.originalExpense->imagePath.reset(); });
            } else if constexpr (std::is_same_v<T, DismissBudgetExclusionDialog>) {
                editForm([](ExpenseEntryReady& form) { form.showBudgetExclusionDialog = false; });
            } else if constexpr (std::is_same_v<T, ConfirmBudgetExclusionChange>) {
                editForm([](ExpenseEntryReady& form) {
                    form.isExcludedFromBudget = form.pendingBudgetExclusionValue;
                    form.showBudgetExclusionDialog = false;
                });
            } else if constexpr (std::is_same_v<T, ToggleExcludedFromBudget>) {
                editForm([&](ExpenseEntryReady& form) {
                    // A form linked to a fixed-expense template asks first: switching to excluded
                    // sets the pending value to true and opens the dialog, while
                    // isExcludedFromBudget stays as it was until ConfirmBudgetExclusionChange
                    // copies the pending value over. Dismissing the dialog just closes it. Without
                    // a link the value applies at once.
                    if (form.fixedExpenseId && !form.fixedExpenseId->isEmpty()) {
                        form.showBudgetExclusionDialog = true;
                        form.pendingBudgetExclusionValue = action.excluded;
                    } else {
                        form.isExcludedFromBudget = action.excluded;
                        form.errorMessage.reset();
                    }
                });
            } else if constexpr (std::is_same_v<T, SelectPaymentMethod>) {
                const QString id = action.paymentMethodId.value_or(QString());
                // No selection is held as an empty id. Choosing the method already set ends here,
                // so no stateChanged goes out for it.
                if (!ready() || ready()->paymentMethodId == id) return;
                editForm([&](ExpenseEntryReady& form) { form.paymentMethodId = id; });
            } else if constexpr (std::is_same_v<T, SetInputSource>) {
                editForm([&](ExpenseEntryReady& form) {
                    form.inputSource = action.source;
                    form.aiSuggestedCategoryId = action.aiCategoryId;
                });
            } else if constexpr (std::is_same_v<T, ClearInstallment>) {
                editForm([](ExpenseEntryReady& form) {
                    form.installmentMonths.reset();
                    form.errorMessage.reset();
                });
            } else if constexpr (std::is_same_v<T, SelectInstallment>) {
                setField(&ExpenseEntryReady::installmentMonths, action.months);
            } else if constexpr (std::is_same_v<T, ToggleRegisterAsFixedExpense>) {
                editForm([&](ExpenseEntryReady& form) {
                    form.errorMessage.reset();
                    if (action.enabled) {
                        form.registerAsFixedExpense = true;
                        // Keeps the date for switching off again: with the 10th chosen, switching
                        // on and moving the date to the 25th, then switching off brings back the
                        // 10th.
                        form.savedDateBeforeFixedExpense = form.date;
                        form.installmentMonths.reset();  // a fixed expense is paid at once
                    } else if (form.originalIsFixedExpense) {
                        form.showUnlinkFixedExpenseWarning = true;  // the switch stays on until answered
                    } else {
                        form.registerAsFixedExpense = false;
                        if (form.savedDateBeforeFixedExpense) form.date = *form.savedDateBeforeFixedExpense;
                        form.savedDateBeforeFixedExpense.reset();
                    }
                });
            } else if constexpr (std::is_same_v<T, DismissUnlinkWarning>) {
                editForm([](ExpenseEntryReady& form) {
                    // Dismissing means the link stays, so the switch returns to the value the
                    // expense was loaded with.
                    form.registerAsFixedExpense = form.originalIsFixedExpense;
                    form.showUnlinkFixedExpenseWarning = false;
                    form.linkedExpenseCount = 0;
                });
            } else if constexpr (std::is_same_v<T, EditPurchaseItems>) {
                editForm([&](ExpenseEntryReady& form) {
                    // This has to run before form.items is replaced, since it compares the new
                    // items with the old ones. When it gives an amount, exactAmount must go too:
                    // amountToStore prefers it, and the old figure would be saved instead of the
                    // new one. When it gives none, both amounts stay.
                    if (const auto amount = resolveAmountAfterItemsChange(form.amount, action.items, form.items)) {
                        form.amount = *amount;
                        form.exactAmount.reset();
                    }
                    form.items = action.items;
                    form.errorMessage.reset();
                });
            } else if constexpr (std::is_same_v<T, SetPurchaseItems>) {
                // Unlike EditPurchaseItems, this replaces the items and leaves the amount alone.
                setField(&ExpenseEntryReady::items, action.items);
            } else if constexpr (std::is_same_v<T, UpdateMemo>) {
                setField(&ExpenseEntryReady::memo, action.memo);
            } else if constexpr (std::is_same_v<T, SelectDate>) {
                setField(&ExpenseEntryReady::date, action.date);
            } else if constexpr (std::is_same_v<T, SelectCategory>) {
                setField(&ExpenseEntryReady::categoryId, action.categoryId);
            } else if constexpr (std::is_same_v<T, UpdateStore>) {
                setField(&ExpenseEntryReady::store, action.store);
            } else if constexpr (std::is_same_v<T, UpdateAmount>) {
                editForm([&](ExpenseEntryReady& form) {
                    form.amount = action.amount;
                    // An intent without an exact value clears the earlier one, so the typed whole
                    // amount becomes the one stored.
                    form.exactAmount = action.exact;
                    form.errorMessage.reset();
                });
            }
        },
        intent);
}

QCoro::Task<void> ExpenseEntryViewModel::loadCategories() {
    // The screen may close and destroy this object while the categories load, so no member may be
    // touched after the wait until `self` has been checked.
    QPointer<ExpenseEntryViewModel> self(this);
    QList<Category> categories;
    std::optional<QString> failure;
    try {
        categories = co_await CategoryService::instance().getCategories();
    } catch (...) {
        // The failure is kept as text and handled after the check on `self`, because publishing it
        // here would use an object that may be gone.
        failure = describeException(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        log::info(kTag, QStringLiteral("카테고리 로드 실패: ") + *failure);
        // A form already shown (an edit loaded meanwhile) stays: the list is
        // only a refresh for it.
        if (!ready()) setState(ExpenseEntryError{QStringLiteral("Failed to load categories: ") + *failure});
        co_return;
    }
    QList<FixedExpense> fixedExpenses;
    // The templates are optional extras: an absent service or a failed read gives an empty list
    // and the form still opens.
    if (_fixedExpenseService) fixedExpenses = _fixedExpenseService->getActiveFixedExpenses().valueOr({});
    if (const ExpenseEntryReady* current = ready()) {
        // Only the lists are exchanged, so what the user typed while they loaded survives. A form
        // in edit mode keeps its template list as it is.
        ExpenseEntryReady form = *current;
        form.categories = categories;
        if (!form.isEditMode()) form.fixedExpenses = fixedExpenses;
        setState(std::move(form));
        co_return;
    }
    // Reached from any state but ready, so loading the categories again after an error or a
    // finished save starts an empty form dated now.
    ExpenseEntryReady fresh;
    fresh.date = Clock::current().now();
    fresh.categories = categories;
    fresh.fixedExpenses = fixedExpenses;
    setState(std::move(fresh));
}

// Shows the loading state first, which discards any form on display. The expense is read only
// after the categories have arrived, and each failure on the way ends in an error state with its
// own message.
QCoro::Task<void> ExpenseEntryViewModel::loadExpenseForEdit(qint64 expenseId) {
    QPointer<ExpenseEntryViewModel> self(this);
    setState(ExpenseEntryLoading{});
    QList<Category> categories;
    std::optional<QString> failure;
    try {
        categories = co_await CategoryService::instance().getCategories();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        setState(ExpenseEntryError{QStringLiteral("Failed to load expense: ") + *failure});
        co_return;
    }
    const Result<std::optional<Expense>> found = _repository->getById(expenseId);
    if (found.isFailure()) {
        setState(ExpenseEntryError{found.message()});
        co_return;
    }
    // A successful read can still find no row, for example when the expense has been deleted, and
    // value() must not be dereferenced then.
    if (!found.value()) {
        setState(ExpenseEntryError{QStringLiteral("Expense not found")});
        co_return;
    }
    // Refers into `found`, which lives to the end of the function.
    const Expense& expense = *found.value();
    log::info(kTag, QStringLiteral("_loadExpenseForEdit - data.store=\"%1\", data.amount=%2").arg(expense.store).arg(expense.amount));
    ExpenseEntryReady form;
    // Cuts toward zero and keeps the full figure beside it: 12.75 gives amount 12 and exactAmount
    // 12.75, so saving with the amount untouched stores 12.75 again.
    form.amount = qint64(std::trunc(expense.amount));
    form.exactAmount = expense.amount;
    form.store = expense.store;
    form.categoryId = expense.categoryId;
    form.date = QDateTime::fromMSecsSinceEpoch(expense.date);
    form.memo = expense.memo.value_or(QString());
    form.categories = categories;
    form.items = expense.items;
    form.editingExpenseId = expenseId;
    // The whole row travels with the form, so details without a form field of their own, such as
    // its stored image path, are kept here.
    form.originalExpense = expense;
    // The template link sets both flags. The first follows the switch afterwards; the second keeps
    // the loaded answer, which is how switching off knows to warn.
    form.registerAsFixedExpense = expense.fixedExpenseId.has_value();
    form.originalIsFixedExpense = expense.fixedExpenseId.has_value();
    form.fixedExpenseId = expense.fixedExpenseId;
    // A month count on a row not marked as an instalment is ignored, and the form then treats it
    // as paid at once.
    if (expense.isInstallment && expense.installmentMonths) form.installmentMonths = int(*expense.installmentMonths);
    form.installmentGroupId = expense.installmentGroupId;
    if (expense.installmentCurrent) form.installmentCurrent = int(*expense.installmentCurrent);
    form.isEarlyPayoff = expense.isEarlyPayoff;
    form.isFixedExpense = expense.isFixedExpense;
    form.paymentMethodId = expense.paymentMethodId.value_or(QString());
    form.isExcludedFromBudget = expense.isExcludedFromBudget;
    setState(std::move(form));
}

// ---- instalment groups ----

namespace {

// Finds the payment with the given number; a row without a number never matches. The result points
// into `rows`, so the list has to outlive it.
const Expense* paymentNumbered(const QList<Expense>& rows, int currentNumber) {
    for (const Expense& row : rows)
        if (row.installmentCurrent == currentNumber) return &row;
    return nullptr;
}

}  // namespace

// Adds up the payments after the current one, each rounded first. With four payments of 33.5 and
// number 2 current, payments 3 and 4 give 34 + 34 = 68 over 2 payments, the current amount is 34
// and the total 102.
std::optional<EarlyPayoffInfo> ExpenseEntryViewModel::getEarlyPayoffInfo(int currentNumber, const QString& groupId) {
    const Result<QList<Expense>> rows = _repository->getByInstallmentGroupId(groupId);
    if (rows.isFailure()) return std::nullopt;
    // A payment deleted meanwhile (on another device) has no payoff figures:
    // another row's would be wrong ones.
    const Expense* current = paymentNumbered(rows.value(), currentNumber);
    if (!current) return std::nullopt;
    EarlyPayoffInfo info;
    for (const Expense& row : rows.value()) {
        // A row without a number counts as 0 and is therefore skipped for any current number from
        // 0 up.
        if (row.installmentCurrent.value_or(0) <= currentNumber) continue;
        info.remainingAmount += roundHalfAwayFromZero(row.amount);
        ++info.remainingCount;
    }
    // On the last payment nothing is left to pay off, which gives none just like an unreadable
    // group.
    if (info.remainingCount == 0) return std::nullopt;
    info.currentAmount = roundHalfAwayFromZero(current->amount);
    info.totalAfterPayoff = info.currentAmount + info.remainingAmount;
    return info;
}

Result<EarlyPayoffResult> ExpenseEntryViewModel::completeEarlyPayoff(int currentNumber, const QString& groupId) {
    // The payment may have gone since the payoff was offered; the store
    // would then write nothing and answer as if it had paid off.
    const Result<QList<Expense>> rows = _repository->getByInstallmentGroupId(groupId);
    if (rows.isFailure()) return Failure(rows.message());
    // Uses the same check as getEarlyPayoffInfo, so a payment that has gone is refused in both
    // places. A failed read passes on the repository's own message instead.
    if (!paymentNumbered(rows.value(), currentNumber)) return Failure(earlyPayoffUnreadableText());
    return _repository->completeEarlyPayoff(currentNumber, groupId);
}

QString earlyPayoffUnreadableText() {
    // The texts are given in the order Korean, Japanese, English.
    return tr3(QStringLiteral("완납 정보를 조회할 수 없습니다"), QStringLiteral("完済情報を取得できません"),
               QStringLiteral("Unable to retrieve payoff information"));
}

// Publishes no state: the caller learns the outcome from the result alone, and an open form stays
// as it is.
Result<int> ExpenseEntryViewModel::deleteInstallmentGroup(const QString& groupId) {
    return _repository->deleteInstallmentGroup(groupId);
}

}  // namespace quillet
