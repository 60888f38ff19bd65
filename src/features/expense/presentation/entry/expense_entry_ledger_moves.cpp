/*
 * Moves an expense that is being edited from the ledger it was stored in to the one now chosen on
 * the entry screen. confirmAndMove is the user's path: it asks for confirmation, checks a shared
 * target for duplicates and then runs execute, which asks the move policy, builds a request from
 * the form and hands it to the move service. The session supplies the original ledger and record,
 * the host supplies the screen, the form's state and the providers. These flows are coroutines, so
 * the screen may be gone after a wait; it is checked before they touch it again.
 */
#include "features/expense/presentation/entry/expense_entry_ledger_moves.h"

#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/expense/data/expense_ledger_move_service_provider.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/presentation/entry/expense_duplicate_warning_dialog.h"
#include "features/expense/presentation/entry/shared_expense_entry_session.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/shared_entry_texts.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/device/connectivity_service.h"
#include "theme/app_colors.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace quillet {

using namespace shared_entry;

namespace {

const QString kTag = QStringLiteral("ExpenseEntry");

// Clears a busy flag when the flow leaves, whichever way it leaves, unless
// the screen that owns the flag is gone.
class FlagGuard {
public:
    FlagGuard(bool& flag, QWidget* owner) : _flag(flag), _owner(owner) { _flag = true; }
    ~FlagGuard() {
        if (_owner) _flag = false;
    }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& _flag;
    // Turns null when the widget is destroyed. The guard is valid only for a flag that lives at
    // least as long as this widget, because the destructor writes through the reference.
    QPointer<QWidget> _owner;
};

}  // namespace

ExpenseEntryLedgerMoves::ExpenseEntryLedgerMoves(SharedEntryHost& host, SharedExpenseEntrySession& session)
    : _host(host), _session(session) {}

// Without an original ledger there is nothing to move from, so a new expense is not pending
// whichever ledger is chosen.
bool ExpenseEntryLedgerMoves::isPending() const {
    const std::optional<LedgerRef>& source = _session.originalLedger();
    return source && *source != _host.currentLedger();
}

// Collects what can be read at once from the form and the session. Connectivity and the target's
// availability are not filled in here; evaluate adds them before it asks the policy. A form that
// is not ready counts as having no instalment.
ExpenseLedgerMovePolicy::Input ExpenseEntryLedgerMoves::policyInput(const LedgerRef& target) const {
    const auto* form = std::get_if<ExpenseEntryReady>(&_host.entryViewModel().state());
    ExpenseLedgerMovePolicy::Input input;
    input.formHasInstallment = form && form->hasInstallment();
    input.isQueueEdit = _host.entryInputs().queueEditMode;
    input.source = _session.originalLedger().value_or(LedgerRef::personal());
    input.target = target;
    input.sharedOriginal = _session.editingExpense();
    return input;
}

// Tells whether the expense itself rules out a move, before the user picks a target. The personal
// ledger serves as a trial target for the policy.
std::optional<ExpenseLedgerMoveBlock> ExpenseEntryLedgerMoves::lockReason() const {
    if (!_session.originalLedger()) return std::nullopt;
    const ExpenseLedgerMoveVerdict verdict = ExpenseLedgerMovePolicy::evaluate(policyInput(LedgerRef::personal()));
    const auto* blocked = std::get_if<ExpenseLedgerMoveBlocked>(&verdict);
    if (!blocked) return std::nullopt;
    switch (blocked->block) {
    case ExpenseLedgerMoveBlock::installment:
    case ExpenseLedgerMoveBlock::fixedExpense:
    case ExpenseLedgerMoveBlock::queueEdit:
    case ExpenseLedgerMoveBlock::conversion:
        return blocked->block;
    // Other blocks are not reported as a lock, since this input lacks the connection and target
    // details that evaluate adds. They come up when a move is evaluated.
    default:
        return std::nullopt;
    }
}

// Gives the policy's full verdict for one target. An expense without an original ledger is allowed
// at once, as choosing a ledger for it is not a move.
QCoro::Task<ExpenseLedgerMoveVerdict> ExpenseEntryLedgerMoves::evaluate(LedgerRef target) {
    if (!_session.originalLedger()) co_return ExpenseLedgerMoveAllowed{};
    ExpenseLedgerMovePolicy::Input input = policyInput(target);
    // A connectivity check that fails never blocks by itself.
    try {
        input.isOnline = _host.entryContainer().read(connectivityServiceProvider)->isOnline();
    } catch (const std::exception& error) {
        log::info(kTag, QStringLiteral("Connectivity check failed, counting as online: ") + QString::fromUtf8(error.what()));
        input.isOnline = true;
    }
    if (target.isShared()) {
        const AsyncValue<SharedLedgerAccess> access = _host.entryContainer().read(sharedLedgerAccessProvider);
        const auto* ready = access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
        // While the access list is still loading or has failed without a value, ready is null and
        // the shared target counts as unavailable.
        input.targetAvailable = ready && ready->contains(target.sharedGroupId.value_or(QString()));
    }
    co_return ExpenseLedgerMovePolicy::evaluate(input);
}

// Finishes once the message is dismissed. There is no answer to read, so it needs no extra turn of
// the event loop as askToMove does.
QCoro::Task<void> ExpenseEntryLedgerMoves::showBlocked(ExpenseLedgerMoveBlock block) {
    using Style = ExpenseEntryDialogFrame::Style;
    auto* dialog = new ExpenseEntryDialogFrame(_host.entryWidget(), QStringLiteral("ledgerMoveBlockedDialog"));
    dialog->addTitle(moveBlockedTitle());
    dialog->addText(ledgerMoveBlockText(block));
    dialog->addButton(QStringLiteral("ledgerMoveBlockedOkButton"), tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")),
                      Style::filled, {});
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    if (alive) alive->deleteLater();
}

// Takes its strings by value, because the coroutine's frame outlives the caller's expression. Only
// the move button sets the flag; cancelling or closing the dialog leaves it false.
QCoro::Task<bool> ExpenseEntryLedgerMoves::askToMove(QString source, QString target) {
    using Style = ExpenseEntryDialogFrame::Style;
    auto* dialog = new ExpenseEntryDialogFrame(_host.entryWidget(), QStringLiteral("ledgerMoveConfirmDialog"));
    dialog->addTitle(moveConfirmTitle(target));
    dialog->addText(moveConfirmText(source, target));
    auto confirmed = std::make_shared<bool>(false);
    dialog->addButton(QStringLiteral("expense_ledger_move_cancel_button"),
                      tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), Style::plain, {});
    dialog->addButton(QStringLiteral("expense_ledger_move_confirm_button"), tr3(QStringLiteral("옮기기"), QStringLiteral("移動"), QStringLiteral("Move")),
                      Style::filled, [confirmed] { *confirmed = true; });
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    // The button closes the dialog before it runs its action.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (alive) alive->deleteLater();
    co_return *confirmed;
}

QCoro::Task<void> ExpenseEntryLedgerMoves::confirmAndMove() {
    // Does nothing while a move or its confirmation is under way, while the host is processing, or
    // without an original ledger. The names below rely on that last check when they dereference
    // it.
    if (_isMoving || _confirming || _host.isProcessing() || !_session.originalLedger()) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    // From here until the move returns, a second tap (a double click) finds the flow busy.
    FlagGuard confirming(_confirming, screen.data());
    _host.refresh();
    const QString target = _session.ledgerName(_host.currentLedger());
    const QString source = _session.ledgerName(*_session.originalLedger());
    const bool yes = co_await askToMove(source, target);
    // The screen is tested first after each wait: if it was destroyed meanwhile, the host and the
    // session must not be touched.
    if (!screen || !yes) co_return;
    // Only a shared target is checked for duplicates. A check that gives no result does not hold
    // up the move; one that finds a duplicate needs a second yes.
    if (_host.currentLedger().isShared()) {
        const std::optional<DuplicateCheckResult> check = co_await _session.checkDuplicate();
        if (!screen) co_return;
        if (check && check->isDuplicate) {
            const bool anyway = co_await ExpenseDuplicateWarningDialog::ask(screen.data(), *check);
            if (!screen || !anyway) co_return;
        }
    }
    co_await execute();
    // A successful move closes the entry, so the screen may be gone by now.
    if (screen) _host.refresh();
}

// Carries out the move without asking the user. It ends early on a blocked verdict, which it
// explains, and on a form that is not ready.
QCoro::Task<void> ExpenseEntryLedgerMoves::execute() {
    // A copy, so the source stays the same through the waits below even if the session changes.
    const std::optional<LedgerRef> source = _session.originalLedger();
    if (!source) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    const LedgerRef target = _host.currentLedger();
    // Evaluated at this point, after the dialogs, because the connection or the access to the
    // ledger may have changed while they were open.
    const ExpenseLedgerMoveVerdict verdict = co_await evaluate(target);
    if (!screen) co_return;
    if (const auto* blocked = std::get_if<ExpenseLedgerMoveBlocked>(&verdict)) {
        co_await showBlocked(blocked->block);
        co_return;
    }
    if (!std::holds_alternative<ExpenseLedgerMoveAllowed>(verdict)) co_return;
    // Points into the view model's state, so it is fetched after the wait above, and what the move
    // needs is copied into the request before the next one.
    const auto* form = std::get_if<ExpenseEntryReady>(&_host.entryViewModel().state());
    if (!form) co_return;

    QString store = form->store;
    // An empty store is saved under the chosen category's name in the target ledger, or under
    // "Other" when no category is found.
    if (store.isEmpty()) {
        if (!target.isShared()) {
            if (const std::optional<Category> category = form->selectedCategory()) store = category->name;
        } else if (const std::optional<SharedCategory> category = _session.selectedSharedCategory(form->categoryId)) {
            store = category->name;
        }
    }
    if (store.isEmpty()) store = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
    const std::optional<SharedExpense>& shared = _session.editingExpense();
    const std::optional<Expense>& personal = form->originalExpense;
    ExpenseLedgerMoveRequest request;
    request.source = *source;
    request.target = target;
    request.localId = _host.entryInputs().sharedExpenseId.value_or(0);
    request.fields.store = store;
    request.fields.amount = double(form->amount);
    request.fields.date = form->date;
    request.fields.memo = form->memo;
    request.fields.items = form->items;
    request.fields.isExcludedFromBudget = form->isExcludedFromBudget;
    request.fields.inputSource = form->inputSource;
    // The original text and the image path are chosen separately, each from the personal record if
    // it has one and otherwise from the shared record. One may come from each.
    request.fields.originalText = personal && personal->originalText ? personal->originalText : shared ? shared->originalText : std::nullopt;
    request.fields.imagePath = personal && personal->imagePath ? personal->imagePath : shared ? shared->imagePath : std::nullopt;
    request.fields.categoryId = form->categoryId;
    request.fields.paymentMethodId = _session.paymentMethodIdForSave(*form);
    request.actorUserId = _session.currentUserId();

    // Starts as a failure, so it counts as moved only if the service returns success.
    Result<ExpenseLedgerMoveOutcome> moved = Failure(QString());
    {
        // The inner block ends the guard before the refresh that follows it, so that refresh
        // already finds the flag cleared.
        FlagGuard moving(_isMoving, screen.data());
        _host.refresh();
        // Holding the shared pointer keeps the service alive through the wait, even if the
        // container drops it.
        std::shared_ptr<ExpenseLedgerMoveService> service = _host.entryContainer().read(expenseLedgerMoveServiceProvider);
        try {
            Result<ExpenseLedgerMoveOutcome> result = co_await service->move(request);
            moved = std::move(result);
        } catch (const std::exception& error) {
            // The journal could not be written: nothing was moved.
            log::warning(kTag, QStringLiteral("Ledger move failed: ") + QString::fromUtf8(error.what()));
            moved = Failure(QString::fromUtf8(error.what()));
        }
        if (!screen) co_return;
    }
    _host.refresh();
    if (!moved.isSuccess()) {
        // Some failures have no text of their own; the entry then stays open without a message.
        if (const std::optional<QString> text = moveFailureText(moved.failure().message)) _host.showEntryMessage(*text, AppColors::danger);
        co_return;
    }
    ProviderContainer& container = _host.entryContainer();
    // The move changes what the lists, months and calendar show, so their cached data is dropped
    // before the entry closes and they come back into view.
    notifyExpenseDataChanged(container);
    container.invalidate(calendarDataProvider);
    container.invalidate(dateExpensesProvider);
    AnalyticsService::instance().logExpenseLedgerMoved(QStringLiteral("shared"),
                                                       target.isShared() ? QStringLiteral("shared") : QStringLiteral("personal"));
    _host.showEntryMessage(movedText(_session.ledgerName(target), moved.value().imageDropped));
    // Comes last, because closing may destroy the screen that the steps above still use.
    _host.closeEntry(QStringLiteral("moved"));
}

}  // namespace quillet
