// The ledger of DesktopExpenseEntryScreen: the known groups and their names,
// the lock of the ledger field, choosing another ledger and moving an opened
// expense there.
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/account/data/auth_repository.h"
#include "features/expense/data/expense_ledger_move_service_provider.h"
#include "features/expense/domain/expense_ledger_move_service.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/shared_entry_texts.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/device/connectivity_service.h"

namespace quillet {

using namespace expense_entry;

namespace {

const QString kDesktopExpenseEntryScreenLedgerTag = QStringLiteral("DesktopExpenseEntry");

// Reduces a ledger to its kind for the analytics event, so no group id or name is sent with it.
QString scopeName(const LedgerRef& ledger) { return ledger.isShared() ? QStringLiteral("shared") : QStringLiteral("personal"); }

// Returns the name of the first category with this id, or nothing if the list does not contain it.
// The id only means something within the ledger the list belongs to.
std::optional<QString> nameOfCategory(const QList<Category>& categories, const QString& id) {
    for (const Category& category : categories)
        if (category.id == id) return category.name;
    return std::nullopt;
}

// The same lookup for the categories of a shared ledger, which have a type of their own.
std::optional<QString> nameOfSharedCategory(const QList<SharedCategory>& categories, const QString& id) {
    for (const SharedCategory& category : categories)
        if (category.id == id) return category.name;
    return std::nullopt;
}

}  // namespace

// ---- what the screen knows of ledgers ----

QList<SharedLedgerGroup> DesktopExpenseEntryScreen::knownGroups() const {
    // An empty list has several meanings: access is not loaded, access is in another state than
    // ready, or there really are no groups. Callers cannot tell these apart; evaluateLedgerMove,
    // for one, treats a shared target as unavailable in each case.
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    if (!access.hasValue()) return {};
    const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access);
    return ready ? ready->groups : QList<SharedLedgerGroup>();
}

// The name is looked up among the groups known at this moment, so it is worked out when a text is
// built and not stored.
QString DesktopExpenseEntryScreen::ledgerDisplayName(const LedgerRef& ledger) const {
    return LedgerDropdownChip::labelFor(ledger, knownGroups());
}

std::optional<QString> DesktopExpenseEntryScreen::currentUserId() const {
    try {
        // A user with an empty id is treated like no user, so callers never receive an empty
        // string as an id.
        const std::optional<AuthUser> user = _container.read(authRepositoryProvider)->currentUser();
        if (user && !user->id.isEmpty()) return user->id;
    } catch (...) {
        // No authentication wired up: nobody is signed in.
    }
    return std::nullopt;
}

std::optional<QString> DesktopExpenseEntryScreen::paymentMethodIdForSave(const ExpenseEntryReady& form) const {
    // No method chosen is stored as an empty string in the form but travels as an absent value.
    if (form.paymentMethodId.isEmpty()) return std::nullopt;
    // Only a method the target ledger knows (deleted ones too) travels.
    const AsyncValue<PaymentMethodResolver> resolver = _container.read(paymentMethodResolverProvider(paymentMethodScopeFor(_ledger)));
    if (!resolver.hasValue() || !resolver->byId(form.paymentMethodId)) return std::nullopt;
    return form.paymentMethodId;
}

std::optional<QList<SharedCategory>> DesktopExpenseEntryScreen::loadedSharedCategories(const QString& groupId) const {
    // Reads what is there without waiting for a load. An absent result means not loaded, whereas
    // an empty list means loaded with no categories; matchCategoryByName relies on the difference
    // to decide whether to load.
    const AsyncValue<QList<SharedCategory>> loaded = _container.read(sharedCategoriesRemoteProvider(groupId));
    if (!loaded.hasValue()) return std::nullopt;
    return *loaded;
}

// ---- the lock and the choice ----

std::optional<ExpenseLedgerMoveBlock> DesktopExpenseEntryScreen::syncLedgerMoveBlock(const ExpenseEntryReady& form) const {
    // Tells whether the expense itself rules out a move, before any target has been chosen.
    // Without a source ledger there is no move to judge, so nothing is locked.
    if (!_sourceLedger) return std::nullopt;
    ExpenseLedgerMovePolicy::Input probe;
    probe.formHasInstallment = form.installmentMonths.value_or(0) > 1;
    probe.storedExpense = form.originalExpense;
    probe.isQueueEdit = _arguments.queueEditMode;
    probe.source = *_sourceLedger;
    // A target that is neither ledger: only the blocks of the expense itself count.
    probe.target = LedgerRef::shared(QStringLiteral("__probe__"));
    const ExpenseLedgerMoveVerdict verdict = ExpenseLedgerMovePolicy::evaluate(probe);
    const auto* blocked = std::get_if<ExpenseLedgerMoveBlocked>(&verdict);
    if (!blocked) return std::nullopt;
    // Only these three reasons come from the expense or from the way it was opened. Any other
    // block is dropped here, because the target is a made-up one; evaluateLedgerMove reports every
    // reason once the real target is known.
    switch (blocked->block) {
    case ExpenseLedgerMoveBlock::installment:
    case ExpenseLedgerMoveBlock::fixedExpense:
    case ExpenseLedgerMoveBlock::queueEdit:
        return blocked->block;
    default:
        return std::nullopt;
    }
}

// Collects what the policy needs to judge a move to a real target: the form, the stored expense,
// the connection and whether the target can be reached. Without a source ledger the answer is
// allowed. It changes nothing, so it can be asked again at any time, as executeLedgerMove does.
QCoro::Task<ExpenseLedgerMoveVerdict> DesktopExpenseEntryScreen::evaluateLedgerMove(LedgerRef target, ExpenseEntryReady form) {
    if (!_sourceLedger) co_return ExpenseLedgerMoveAllowed{};
    bool online = true;
    try {
        online = _container.read(connectivityServiceProvider)->isOnline();
    } catch (...) {
        online = true;  // a check that fails does not block
    }
    // The personal ledger is always available. A shared one starts as unavailable and becomes
    // available only if its id is among the known groups: with groups a and b, target b passes and
    // target c does not.
    bool available = !target.isShared();
    if (target.sharedGroupId) {
        for (const SharedLedgerGroup& group : knownGroups()) available = available || group.id == *target.sharedGroupId;
    }
    ExpenseLedgerMovePolicy::Input input;
    input.formHasInstallment = form.installmentMonths.value_or(0) > 1;
    input.isOnline = online;
    input.storedExpense = form.originalExpense;
    input.isQueueEdit = _arguments.queueEditMode;
    input.source = *_sourceLedger;
    input.target = target;
    input.targetAvailable = available;
    co_return ExpenseLedgerMovePolicy::evaluate(input);
}

// Switches the form to another ledger and carries the category over where possible. Choosing the
// current ledger again does nothing. The expense is not moved here; that waits for the save.
QCoro::Task<void> DesktopExpenseEntryScreen::onLedgerSelected(LedgerRef target) {
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    if (!ready || target == _ledger) co_return;
    // The events sent below change the state, while the old category id and list are still needed
    // for the name match at the end.
    const ExpenseEntryReady form = *ready;
    QPointer<DesktopExpenseEntryScreen> self(this);
    // Only an expense that already lies in a ledger can be blocked from moving. A blocked choice
    // returns before _ledger or the form has changed, so the field keeps its value.
    if (_sourceLedger) {
        const ExpenseLedgerMoveVerdict verdict = co_await evaluateLedgerMove(target, form);
        if (!self) co_return;
        if (const auto* blocked = std::get_if<ExpenseLedgerMoveBlocked>(&verdict)) {
            co_await showLedgerMoveBlocked(blocked->block);
            co_return;
        }
    }
    markStartedEditing();
    const LedgerRef leaving = _ledger;
    // Remembers the category per ledger, so going back restores it: pick Food in the personal
    // ledger, switch to a group and return, and Food is selected again without a name match.
    if (!form.categoryId.isEmpty()) _categoryByLedger[leaving] = form.categoryId;
    _ledger = target;
    // Payment methods and fixed-expense registration belong to a ledger.
    send(SelectPaymentMethod{std::nullopt});
    send(ToggleRegisterAsFixedExpense{false});
    if (const auto remembered = _categoryByLedger.find(target); remembered != _categoryByLedger.end()) {
        send(SelectCategory{remembered->second});
        render();
        co_return;
    }
    // Category ids belong to one ledger, so the old one is cleared before the wait. Otherwise it
    // would remain selected in the new ledger while the categories load, or for good if no name
    // matches.
    send(SelectCategory{QString()});
    render();
    const std::optional<QString> match = co_await matchCategoryByName(form.categoryId, leaving, form.categories, target);
    // The load may take a while, and the user may have chosen yet another ledger by then. A late
    // match for a ledger that is no longer selected is dropped.
    if (!self || !(_ledger == target) || !match) co_return;
    _categoryByLedger[target] = *match;
    send(SelectCategory{*match});
}

QCoro::Task<std::optional<QString>> DesktopExpenseEntryScreen::matchCategoryByName(QString categoryId, LedgerRef from,
                                                                                  QList<Category> categories, LedgerRef to) {
    // Translates a category between ledgers in two steps: id to name in the ledger being left,
    // then name to id in the target. An empty result means no match, and the caller leaves the
    // category unselected. The categories argument has to be the personal list, because it is used
    // whenever either side is personal.
    if (categoryId.isEmpty()) co_return std::nullopt;
    std::optional<QString> name;
    // For a shared source only the loaded categories are consulted; if they are absent, there is
    // no name to match and the search ends just below.
    if (!from.sharedGroupId) {
        name = nameOfCategory(categories, categoryId);
    } else if (const std::optional<QList<SharedCategory>> loaded = loadedSharedCategories(*from.sharedGroupId)) {
        name = nameOfSharedCategory(*loaded, categoryId);
    }
    if (!name || name->isEmpty()) co_return std::nullopt;
    // Names match only when exactly equal.
    if (!to.sharedGroupId) {
        // The first category with the name wins if several share it.
        for (const Category& category : categories)
            if (category.name == *name) co_return category.id;
        co_return std::nullopt;
    }
    // Uses the categories already in memory when there are any, and waits for a load only if there
    // are none.
    std::optional<QList<SharedCategory>> target = loadedSharedCategories(*to.sharedGroupId);
    if (!target) {
        try {
            QCoro::Task<QList<SharedCategory>> loading = _container.future(sharedCategoriesRemoteProvider(*to.sharedGroupId));
            target = co_await std::move(loading);
        } catch (...) {
            // A failed load costs the user only the automatic match, so it is logged and not
            // shown.
            log::warning(kDesktopExpenseEntryScreenLedgerTag, QStringLiteral("대상 가계부 카테고리 로드 실패: ") + describeException(std::current_exception()));
            co_return std::nullopt;
        }
    }
    for (const SharedCategory& category : *target)
        if (category.name == *name) co_return category.id;
    co_return std::nullopt;
}

// ---- texts ----

QCoro::Task<void> DesktopExpenseEntryScreen::showLedgerMoveBlocked(ExpenseLedgerMoveBlock block) {
    // Explains a refused move. The single button has no callback, so the dialog changes nothing,
    // and callers return after it.
    auto* dialog = new ExpenseEntryDialogFrame(this, QStringLiteral("ledgerMoveBlockedDialog"));
    dialog->addTitle(shared_entry::moveBlockedTitle());
    dialog->addText(shared_entry::ledgerMoveBlockText(block));
    dialog->addButton(QStringLiteral("okButton"), tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")),
                      ExpenseEntryDialogFrame::Style::filled, {});
    co_await runDialog(dialog);
}

// ---- the move ----

QCoro::Task<void> DesktopExpenseEntryScreen::confirmAndMoveLedger(ExpenseEntryReady form) {
    // Asks before a move and runs the checks that need the user's answer; executeLedgerMove does
    // the work. A second click is refused while a move or another operation is running, and
    // without a source ledger there is nothing to move from.
    if (_isMovingLedger || _isProcessing || !_sourceLedger) co_return;
    QPointer<DesktopExpenseEntryScreen> self(this);
    const QString name = ledgerDisplayName(_ledger);
    const QString title = shared_entry::moveConfirmTitle(name);
    const QString body = tr3(QStringLiteral("이 지출을 '") + name + QStringLiteral("' 가계부로 옮겨요. 기본 가계부의 예산과 통계에서는 빠져요."),
                             QStringLiteral("この支出を「") + name + QStringLiteral("」へ移動します。基本の家計簿の予算と統計からは外れます。"),
                             QStringLiteral("This expense will move to the '") + name +
                                 QStringLiteral("' ledger and leave your main ledger's budget and stats."));
    const QString yesText = tr3(QStringLiteral("옮기기"), QStringLiteral("移動"), QStringLiteral("Move"));
    const QString dialogName = QStringLiteral("ledgerMoveConfirmDialog");
    const QString yesKey = QStringLiteral("desktop_expense_ledger_move_confirm_button");
    // The texts above are named values made before this wait, so that none of them is a temporary
    // inside the co_await expression.
    const bool yes = co_await askYesNo(dialogName, title, body, yesKey, yesText);
    if (!self || !yes) co_return;
    // Only a shared target is searched for a similar expense; a move to the personal ledger goes
    // on without this check. As with a normal save, the user can override the warning.
    if (_ledger.isShared()) {
        const std::optional<DuplicateCheckResult> check = co_await checkSharedDuplicate(form);
        if (!self) co_return;
        if (check && check->isDuplicate) {
            const bool saveAnyway = co_await showDuplicateWarningDialog(*check);
            if (!self || !saveAnyway) co_return;
        }
    }
    co_await executeLedgerMove(form);
}

// Carries out a confirmed move in this order: judge it once more, build the request, run the
// service, then report. The screen closes only after a success; on any other outcome it stays open
// with the form as it was.
QCoro::Task<void> DesktopExpenseEntryScreen::executeLedgerMove(ExpenseEntryReady form) {
    const std::optional<qint64> sourceId = expenseId();
    if (!_sourceLedger || !sourceId) co_return;
    QPointer<DesktopExpenseEntryScreen> self(this);
    const LedgerRef target = _ledger;
    // Judged again although onLedgerSelected already did so: since then the form, the connection
    // or the list of groups may have changed.
    const ExpenseLedgerMoveVerdict verdict = co_await evaluateLedgerMove(target, form);
    if (!self) co_return;
    if (const auto* blocked = std::get_if<ExpenseLedgerMoveBlocked>(&verdict)) {
        co_await showLedgerMoveBlocked(blocked->block);
        co_return;
    }
    // Neither blocked nor allowed also ends the move, this time without a message.
    if (!std::holds_alternative<ExpenseLedgerMoveAllowed>(verdict)) co_return;

    std::optional<QString> fallbackName;
    // The category is looked up in the target ledger, since the form already holds an id of that
    // ledger.
    if (!target.sharedGroupId) fallbackName = nameOfCategory(form.categories, form.categoryId);
    else if (const std::optional<QList<SharedCategory>> loaded = loadedSharedCategories(*target.sharedGroupId))
        fallbackName = nameOfSharedCategory(*loaded, form.categoryId);
    QString store = form.store;
    // A moved expense never goes out without a store name: an empty store takes the category name,
    // and without one of those the word for "other". An empty store with category Food is sent as
    // Food.
    if (store.isEmpty()) store = fallbackName.value_or(QString());
    if (store.isEmpty()) store = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));

    ExpenseLedgerMoveRequest request;
    request.source = *_sourceLedger;
    request.target = target;
    // The stored row to move, identified by its local id; the fields below carry the edited values
    // that go with it.
    request.localId = *sourceId;
    request.fields.store = store;
    request.fields.amount = form.amountToStore();
    request.fields.date = form.date;
    request.fields.memo = form.memo;
    request.fields.items = form.items;
    request.fields.isExcludedFromBudget = form.isExcludedFromBudget;
    request.fields.inputSource = form.inputSource;
    // These two values are taken from the stored expense, not from the edited form, so they travel
    // along unchanged.
    if (form.originalExpense) {
        request.fields.originalText = form.originalExpense->originalText;
        request.fields.imagePath = form.originalExpense->imagePath;
    }
    request.fields.categoryId = form.categoryId;
    // Becomes absent if the target ledger does not know the method, so no id of the old ledger is
    // carried over.
    request.fields.paymentMethodId = paymentMethodIdForSave(form);
    request.actorUserId = currentUserId();

    // Set just before the long wait; confirmAndMoveLedger refuses to start again while it is true.
    _isMovingLedger = true;
    renderAppBar(state());
    std::optional<Result<ExpenseLedgerMoveOutcome>> moved;
    // Kept until after the handler, so that the check for a living screen and the reset of the
    // flag below serve the failed case as well.
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ExpenseLedgerMoveService> service = _container.read(expenseLedgerMoveServiceProvider);
        QCoro::Task<Result<ExpenseLedgerMoveOutcome>> moving = service->move(std::move(request));
        moved = co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen may have been closed during the move. The service call has then ended, but there
    // is nothing left to update or to show.
    if (!self) co_return;
    _isMovingLedger = false;
    render();
    if (failure || !moved) {
        // The service raised instead of answering: the move stays pending and the user may try again.
        log::warning(kDesktopExpenseEntryScreenLedgerTag, QStringLiteral("가계부 이동 실패: ") + describeException(failure));
        showSnack(shared_entry::moveFailureText(QString()).value_or(QString()), true);
        co_return;
    }
    if (moved->isFailure()) {
        // moveFailureText may have no text for a failure; then the screen simply stays open
        // without a message.
        if (const std::optional<QString> text = shared_entry::moveFailureText(moved->message())) showSnack(*text, true);
        co_return;
    }
    // Reached only when the service has reported success, so listeners and analytics never hear of
    // a failed move.
    notifyDataChanged();
    AnalyticsService::instance().logExpenseLedgerMoved(scopeName(*_sourceLedger), scopeName(target));
    const QString name = ledgerDisplayName(target);
    // The text depends on whether the image was left behind, which only the outcome of the service
    // tells.
    showSuccessSnack(shared_entry::movedText(name, moved->value().imageDropped));
    close(true);
}

}  // namespace quillet
