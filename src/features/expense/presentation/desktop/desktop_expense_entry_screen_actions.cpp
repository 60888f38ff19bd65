// The save and delete paths of DesktopExpenseEntryScreen.
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/batch/domain/duplicate_detection_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"

#include <QPushButton>

#include <qcoro/qcorosignal.h>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kTag = QStringLiteral("DesktopExpenseEntry");

QString actionCancelText() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }

}  // namespace

// ---- saving ----

QCoro::Task<void> DesktopExpenseEntryScreen::onSaveTapped() {
    // Sorts a save click into one of four routes, tested in this order: a pending ledger move, an
    // update of an opened expense, a new shared expense, a new personal one. The move has to be
    // tested first, because a moved expense is also in edit or detail mode and would otherwise be
    // updated in the old ledger. The QPointer turns null when the screen is destroyed, so it is
    // tested after a wait before members are used again.
    QPointer<DesktopExpenseEntryScreen> self(this);
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    if (isLedgerMovePending()) {
        // The edited values travel with the move; nothing is updated in place.
        if (ready) {
            // Copied because ready points into the view state, which can be replaced while the
            // dialogs of the move are open. The copies further down have the same reason.
            const ExpenseEntryReady form = *ready;
            co_await confirmAndMoveLedger(form);
        }
        co_return;
    }
    // An opened expense is updated without a duplicate check; only new expenses are compared with
    // existing ones.
    if (_isEditMode || _isDetailMode) {
        send(UpdateExpense{});
        co_return;
    }
    if (ready && _ledger.isShared()) {
        // Busy from the click on, and until the save ends however it ends: a
        // second click during the duplicate check or the category load would
        // write the expense twice.
        if (_isSavingShared) co_return;
        const ExpenseEntryReady form = *ready;
        // Set before the first co_await, so there is no gap in which a second click could pass the
        // test above.
        setSavingShared(true);
        // The destructor runs on every way out of this block: an early co_return, a cancelled
        // warning, a finished save or an exception. Clearing the flag by hand would need a call at
        // each of them. The guard holds a QPointer because the screen may already be gone when the
        // coroutine ends.
        struct ClearedOnExit {
            QPointer<DesktopExpenseEntryScreen> screen;
            ~ClearedOnExit() {
                if (screen) screen->setSavingShared(false);
            }
        } busy{self};
        // An empty result counts as no objection: only a result that is present and marked as
        // duplicate opens the warning.
        const std::optional<DuplicateCheckResult> check = co_await checkSharedDuplicate(form);
        if (!self) co_return;
        if (check && check->isDuplicate) {
            const bool saveAnyway = co_await showDuplicateWarningDialog(*check);
            if (!self || !saveAnyway) co_return;
        }
        // Saves the copy taken at the click, so what was checked for duplicates is also what gets
        // written.
        co_await saveSharedExpense(form);
        co_return;
    }
    if (ready) {
        const ExpenseEntryReady form = *ready;
        // The check only advises: when it cannot read the day, the save goes on.
        std::optional<DuplicateCheckResult> check;
        try {
            // Compares amountToStore() rather than the amount field, with the date as milliseconds
            // since the epoch. An exception leaves check empty, which skips the warning below.
            check = _container.read(duplicateDetectionServiceProvider)
                        ->checkDuplicate(form.date.toMSecsSinceEpoch(), form.store, form.amountToStore());
        } catch (...) {
            log::warning(kTag, QStringLiteral("중복 검사 실패: ") + describeException(std::current_exception()));
        }
        if (check && check->isDuplicate) {
            const bool saveAnyway = co_await showDuplicateWarningDialog(*check);
            if (!self || !saveAnyway) co_return;
        }
    }
    // Also reached when the state is not ready; in that case no duplicate check has run and the
    // view model alone decides what the event does.
    send(SaveExpense{});
}

// Returns true only if the save-anyway button was pressed. The flag starts as false and no other
// button changes it, so cancelling or closing the dialog in another way means do not save. The
// result is taken by value so that it stays valid for the whole wait.
QCoro::Task<bool> DesktopExpenseEntryScreen::showDuplicateWarningDialog(DuplicateCheckResult result) {
    // Shared with the button's callback, which belongs to the dialog: whichever of the coroutine
    // and the callback lives longer, the flag stays valid.
    auto answer = std::make_shared<bool>(false);
    auto* dialog = new ExpenseEntryDialogFrame(this, QStringLiteral("duplicateWarningDialog"));
    dialog->addTitle(tr3(QStringLiteral("중복 지출 의심"), QStringLiteral("重複支出の疑い"), QStringLiteral("Possible duplicate expense")),
                     QStringLiteral("warning_amber"), AppColors::amber);
    // The detection service may flag a duplicate without giving a reason; the general sentence
    // then stands in.
    dialog->addText(result.reason.value_or(
        tr3(QStringLiteral("기존 지출과 유사함"), QStringLiteral("既存の支出と類似"), QStringLiteral("Similar to existing expense"))));
    dialog->addButton(QStringLiteral("cancelButton"), actionCancelText(), ExpenseEntryDialogFrame::Style::plain, {});
    dialog->addButton(QStringLiteral("saveAnywayButton"),
                      tr3(QStringLiteral("그래도 저장"), QStringLiteral("それでも保存"), QStringLiteral("Save anyway")),
                      ExpenseEntryDialogFrame::Style::filled, [answer] { *answer = true; });
    co_await runDialog(dialog);
    co_return *answer;
}

// Stores nothing itself: the edited form is packed into a result for the batch item and handed to
// whoever opened the screen through close(). Without a batch item id there is nothing to answer,
// so the call does nothing and the screen stays open.
void DesktopExpenseEntryScreen::saveToQueue(const ExpenseEntryReady& form) {
    if (!_arguments.batchItemId) return;
    // Stays empty both for a personal ledger and for a shared one whose categories are not loaded
    // yet. This method does not wait for them, so queueEditData has to cope with either case.
    std::optional<QList<SharedCategory>> sharedCategories;
    if (_ledger.sharedGroupId) {
        const AsyncValue<QList<SharedCategory>> loaded = _container.read(sharedCategoriesRemoteProvider(*_ledger.sharedGroupId));
        if (loaded.hasValue()) sharedCategories = *loaded;
    }
    close(queueEditResult(*_arguments.batchItemId, queueEditData(form, _ledger, sharedCategories)));
}

// ---- deleting ----

std::optional<qint64> DesktopExpenseEntryScreen::expenseId() const {
    // The detail id wins when both are set. A new expense has neither, and the empty result makes
    // the delete methods that need an id return before they touch anything.
    return _arguments.detailExpenseId ? _arguments.detailExpenseId : _arguments.editExpenseId;
}

// Redraws just the app bar, unlike setProcessing, which renders the whole screen.
void DesktopExpenseEntryScreen::setSavingShared(bool saving) {
    _isSavingShared = saving;
    renderAppBar(state());
}

// The delete and payoff methods set this around their work, and it must be reset on each of their
// paths: showDeleteConfirmDialog, handleEarlyPayoff, completeEarlyPayoff and confirmAndMoveLedger
// all refuse to start while it is true.
void DesktopExpenseEntryScreen::setProcessing(bool processing) {
    _isProcessing = processing;
    render();
}

// Shows a general error without a reason, for steps whose own failure message is not passed on to
// the user.
void DesktopExpenseEntryScreen::showDeleteErrorSnackBar() {
    showSnack(tr3(QStringLiteral("오류"), QStringLiteral("エラー"), QStringLiteral("Error")), true);
}

// Opens one of three dialogs, depending on what the expense belongs to: an instalment series, a
// fixed expense whose template still exists, or neither. Nothing is deleted here; the chosen
// button calls the matching delete method. A series is tested first, so an expense that is both
// gets the series dialog. For example, 6 months with a group id leads there, while 1 month falls
// through to the later tests.
QCoro::Task<void> DesktopExpenseEntryScreen::showDeleteConfirmDialog() {
    if (_isProcessing) co_return;
    QPointer<DesktopExpenseEntryScreen> self(this);
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    const std::optional<ExpenseEntryReady> form = ready ? std::optional<ExpenseEntryReady>(*ready) : std::nullopt;
    // Every argument below is a named value made before the wait (g++ 12
    // destroys converted temporaries of a co_await expression twice).
    if (form && form->installmentMonths.value_or(0) > 1 && form->installmentGroupId) {
        const QString groupId = *form->installmentGroupId;
        const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
        // The button may be pressed long after this line, so the callback keeps its own copy of
        // the group id and checks that the screen still exists.
        ExpenseEntryDialogs::Action confirm = [self, groupId] { if (self) self->deleteInstallmentGroup(groupId); };
        QCoro::Task<> shown = ExpenseEntryDialogs::showInstallmentDeleteDialog(this, *formatter, form->amount, std::move(confirm),
                                                                               form->store, *form->installmentMonths);
        co_await std::move(shown);
        co_return;
    }
    if (form && form->isFixedExpense && form->fixedExpenseId) {
        const QString fixedExpenseId = *form->fixedExpenseId;
        const std::shared_ptr<FixedExpenseService> service = _container.read(fixedExpenseServiceProvider);
        // When there is no service or the template has already been removed, choosing between this
        // month and the whole fixed expense makes no sense, so the plain dialog below is used.
        if (service && ExpenseEntryDialogs::hasLiveFixedExpenseTemplate(*service, fixedExpenseId)) {
            ExpenseEntryDialogs::Action completely = [self, fixedExpenseId] { if (self) self->deleteExpenseAndFixedExpense(fixedExpenseId); };
            ExpenseEntryDialogs::Action thisOnly = [self, fixedExpenseId] { if (self) self->skipMonthAndDelete(fixedExpenseId); };
            QCoro::Task<> shown = ExpenseEntryDialogs::showFixedExpenseDeleteDialog(this, std::move(completely), std::move(thisOnly));
            co_await std::move(shown);
            co_return;
        }
    }
    if (!self) co_return;
    auto* dialog = new ExpenseEntryDialogFrame(this, QStringLiteral("deleteExpenseDialog"));
    dialog->addTitle(tr3(QStringLiteral("지출 삭제"), QStringLiteral("支出削除"), QStringLiteral("Delete Expense")));
    dialog->addText(tr3(QStringLiteral("이 지출을 삭제하시겠습니까?\n삭제된 내역은 복구할 수 없습니다."),
                        QStringLiteral("この支出を削除しますか？\n削除した履歴は元に戻せません。"),
                        QStringLiteral("Delete this expense?\nDeleted records cannot be recovered.")));
    dialog->addButton(QStringLiteral("cancelButton"), actionCancelText(), ExpenseEntryDialogFrame::Style::plain, {});
    dialog->addButton(QStringLiteral("desktop_expense_delete_confirm_button"),
                      tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")), ExpenseEntryDialogFrame::Style::danger,
                      [self] { if (self) self->deleteExpense(); });
    co_await runDialog(dialog);
}

// Deletes the whole series in one call to the view model, not just the opened month. An exception
// is turned into a Failure, so both kinds of error end in the same message at the bottom.
void DesktopExpenseEntryScreen::deleteInstallmentGroup(QString groupId) {
    setProcessing(true);
    // A Result has to hold something from the start; one of the two assignments below replaces
    // this placeholder before it is read.
    Result<int> deleted = Failure(QStringLiteral("not run"));
    try {
        deleted = _viewModel->deleteInstallmentGroup(groupId);
    } catch (...) {
        deleted = Failure(describeException(std::current_exception()));
    }
    if (deleted.isSuccess()) {
        notifyDataChanged();
        // The value is the number of rows deleted: a result of 3 reads "3 installment expenses
        // deleted" in English.
        const QString count = QString::number(deleted.value());
        showSuccessSnack(tr3(QStringLiteral("할부 지출 ") + count + QStringLiteral("건이 삭제되었습니다"),
                             QStringLiteral("分割支出") + count + QStringLiteral("件が削除されました"),
                             count + QStringLiteral(" installment expenses deleted")));
        // Ends the busy state while the screen is still open, since setProcessing renders it;
        // close comes last.
        setProcessing(false);
        close(true);
        return;
    }
    // The series stays and the screen stays open; the user is told why.
    showSnack(deleted.message(), true);
    setProcessing(false);
}

// Removes the opened expense first and its template second. If the first step fails, the template
// is left alone and the screen stays open for another try.
void DesktopExpenseEntryScreen::deleteExpenseAndFixedExpense(QString fixedExpenseId) {
    const std::optional<qint64> id = expenseId();
    if (!id) return;
    setProcessing(true);
    try {
        const Result<void> removed = _container.read(expenseRepositoryProvider)->remove(*id);
        if (removed.isFailure()) {
            showSnack(removed.message(), true);
            setProcessing(false);
            return;
        }
        const Result<void> fixedDeleted = _container.read(fixedExpenseServiceProvider)->deleteFixedExpense(fixedExpenseId);
        // The expense is gone by now, whatever became of the template, so listeners are told in
        // both cases and the screen closes in both cases; only the message differs.
        notifyDataChanged();
        if (fixedDeleted.isSuccess()) {
            showSuccessSnack(tr3(QStringLiteral("고정지출이 완전히 삭제되었습니다"), QStringLiteral("固定費が完全に削除されました"),
                                 QStringLiteral("Fixed expense permanently deleted")));
        } else {
            showDeleteErrorSnackBar();
        }
        setProcessing(false);
        close(true);
    } catch (...) {
        showSnack(describeException(std::current_exception()), true);
        setProcessing(false);
    }
}

// Marks the month as skipped in the fixed expense and then removes this month's expense, leaving
// the template in place for other months. The skip comes first, so when it fails the expense has
// not been touched.
void DesktopExpenseEntryScreen::skipMonthAndDelete(QString fixedExpenseId) {
    const std::optional<qint64> id = expenseId();
    if (!id) return;
    setProcessing(true);
    const auto* form = std::get_if<ExpenseEntryReady>(&state());
    // The month comes from the date in the form, so an expense dated in March passes month 3 even
    // if today is in April. The clock is used only when no form is ready.
    const QDate month = form ? form->date.date() : Clock::current().now().date();
    try {
        const Result<FixedExpense> skipped =
            _container.read(fixedExpenseServiceProvider)->skipMonth(fixedExpenseId, month.year(), month.month());
        if (skipped.isFailure()) {
            showDeleteErrorSnackBar();
            setProcessing(false);
            return;
        }
        const Result<void> removed = _container.read(expenseRepositoryProvider)->remove(*id);
        if (removed.isSuccess()) {
            notifyDataChanged();
            showSuccessSnack(tr3(QStringLiteral("이번 달 고정지출이 취소되었습니다"), QStringLiteral("今月の固定費がキャンセルされました"),
                                 QStringLiteral("This month's fixed expense canceled")));
            setProcessing(false);
            close(true);
            return;
        }
        showDeleteErrorSnackBar();
    } catch (...) {
        showDeleteErrorSnackBar();
    }
    setProcessing(false);
}

// Deletes a single expense, the route for one that is neither part of a series nor tied to a live
// template. A thrown exception and a returned failure are brought into one Result, so there is one
// success path and one error path.
void DesktopExpenseEntryScreen::deleteExpense() {
    const std::optional<qint64> id = expenseId();
    if (!id) return;
    setProcessing(true);
    Result<void> removed = Failure(QStringLiteral("not run"));
    try {
        removed = _container.read(expenseRepositoryProvider)->remove(*id);
    } catch (...) {
        removed = Failure(describeException(std::current_exception()));
    }
    if (removed.isSuccess()) {
        notifyDataChanged();
        showSuccessSnack(tr3(QStringLiteral("지출이 삭제되었습니다"), QStringLiteral("支出が削除されました"), QStringLiteral("Expense deleted")));
        setProcessing(false);
        close(true);
        return;
    }
    // The row stays and the screen stays open; the user is told why.
    showSnack(removed.message(), true);
    setProcessing(false);
}

}  // namespace quillet
