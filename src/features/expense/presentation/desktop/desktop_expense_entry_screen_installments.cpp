// Instalments and early payoff of DesktopExpenseEntryScreen.
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/expense/presentation/desktop/desktop_installment_picker_dialog.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

namespace quillet {

using namespace expense_entry;

namespace {

// Holds the same text as the tags in the other two source files of this screen, so their log lines
// appear under one name.
const QString kDesktopExpenseEntryScreenInstallmentsTag = QStringLiteral("DesktopExpenseEntry");

// True only for a saved expense with more than one month and a group id. A new expense set to 6
// months is not a stored series and can still be changed; a saved one with 6 months and a group id
// is. A missing month count is treated as 0.
bool isStoredSeries(const ExpenseEntryReady& form) {
    return form.editingExpenseId && form.installmentMonths.value_or(0) > 1 && form.installmentGroupId;
}

}  // namespace

// A tap ends in one of three ways: nothing happens, the blocked dialog explains that a stored
// series is fixed, or the picker opens.
QCoro::Task<void> DesktopExpenseEntryScreen::onInstallmentChipTapped() {
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    // In a read-only detail the chips show but do nothing.
    if (!ready || isReadOnly()) co_return;
    // A saved expense that was already paid off early keeps its instalment data, so the tap is
    // ignored without a message. This must be tested before the series check, or the blocked
    // dialog would appear for it.
    if (ready->editingExpenseId && ready->isEarlyPayoff) co_return;
    if (isStoredSeries(*ready)) {
        // The months of a stored series cannot change; deleting it can.
        QPointer<DesktopExpenseEntryScreen> self(this);
        // The dialog's callback cannot wait for a coroutine, so the delete confirmation is started
        // with fireAndForget. It goes through showDeleteConfirmDialog, so the user is still asked
        // before the series is deleted.
        ExpenseEntryDialogs::Action onDelete = [self] {
            if (self) fireAndForget(self->showDeleteConfirmDialog(), kDesktopExpenseEntryScreenInstallmentsTag);
        };
        QCoro::Task<> shown = ExpenseEntryDialogs::showInstallmentEditBlockedDialog(this, std::move(onDelete));
        co_await std::move(shown);
        co_return;
    }
    co_await showInstallmentPicker();
}

// Lets the user pick the number of months and sends the choice to the view model. It has its own
// test for a stored series in edit mode, so the rule holds here too when the chip handler is not
// the caller.
QCoro::Task<void> DesktopExpenseEntryScreen::showInstallmentPicker() {
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    if (!ready) co_return;
    QPointer<DesktopExpenseEntryScreen> self(this);
    if (_isEditMode && ready->installmentMonths.value_or(0) > 1 && ready->installmentGroupId) {
        ExpenseEntryDialogs::Action onDelete = [self] {
            if (self) fireAndForget(self->showDeleteConfirmDialog(), kDesktopExpenseEntryScreenInstallmentsTag);
        };
        QCoro::Task<> shown = ExpenseEntryDialogs::showInstallmentEditBlockedDialog(this, std::move(onDelete));
        co_await std::move(shown);
        co_return;
    }
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // Months, amount and formatter are read before the wait, because ready points into a state
    // that may be replaced while the picker is open. 0 stands for no instalments.
    const int current = ready->installmentMonths.value_or(0);
    const qint64 amount = ready->amount;
    QCoro::Task<std::optional<int>> picking = DesktopInstallmentPickerDialog::pick(this, current, amount, *formatter);
    const std::optional<int> picked = co_await std::move(picking);
    // An empty pick means that the dialog was left without a choice, so the form keeps its current
    // setting. A pick of 0 or 1 is a real choice and goes on.
    if (!self || !picked) co_return;
    // An opened detail has to count as being edited before the change is sent.
    if (mode() == DesktopEntryMode::detail) markStartedEditing();
    // A plan needs at least two months: picking 3 sends SelectInstallment with 3, while 1 or 0
    // removes the plan.
    if (*picked > 1) send(SelectInstallment{*picked});
    else send(ClearInstallment{});
}

// First half of an early payoff: reads the figures, shows them and waits for the user. No data is
// changed here; the confirm button starts completeEarlyPayoff, which reads the state again for
// itself.
QCoro::Task<void> DesktopExpenseEntryScreen::handleEarlyPayoff() {
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    if (!ready || !ready->installmentGroupId || _isProcessing) co_return;
    const int current = ready->installmentCurrent.value_or(1);
    const int months = ready->installmentMonths.value_or(0);
    const QString groupId = *ready->installmentGroupId;
    const QString store = ready->store;
    const std::optional<EarlyPayoffInfo> info = _viewModel->getEarlyPayoffInfo(current, groupId);
    // Without figures the user would have nothing to confirm, so a message takes the place of the
    // dialog.
    if (!info) {
        showSnack(earlyPayoffUnreadableText());
        co_return;
    }
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    QPointer<DesktopExpenseEntryScreen> self(this);
    ExpenseEntryDialogs::Action onConfirm = [self] {
        if (self) fireAndForget(self->completeEarlyPayoff(), kDesktopExpenseEntryScreenInstallmentsTag);
    };
    // A named copy that lives through the wait, like the other arguments of the dialog.
    const EarlyPayoffInfo figures = *info;
    QCoro::Task<> shown = ExpenseEntryDialogs::showEarlyPayoffDialog(this, *formatter, current, std::move(onConfirm), figures, store, months);
    co_await std::move(shown);
}

// Second half, run after the user has confirmed. The guards are repeated because the state may
// have changed, or another operation may have started, while the dialog was open. On success the
// listeners are told, the payoff is logged and the screen closes; otherwise the screen stays open.
QCoro::Task<void> DesktopExpenseEntryScreen::completeEarlyPayoff() {
    const auto* ready = std::get_if<ExpenseEntryReady>(&state());
    if (!ready || !ready->installmentGroupId || !ready->installmentCurrent || _isProcessing) co_return;
    const int current = *ready->installmentCurrent;
    const int months = ready->installmentMonths.value_or(0);
    const QString groupId = *ready->installmentGroupId;
    setProcessing(true);
    // Three outcomes have to be told apart: empty when the view model threw, a failure with its
    // own message, or a success with the figures. Only the thrown case is logged and shown as a
    // general error.
    std::optional<Result<EarlyPayoffResult>> result;
    try {
        result = _viewModel->completeEarlyPayoff(current, groupId);
    } catch (...) {
        log::warning(kDesktopExpenseEntryScreenInstallmentsTag, QStringLiteral("완납 처리 실패: ") + describeException(std::current_exception()));
    }
    // Placed before the outcome is examined, so the success and the error path both leave the busy
    // state.
    setProcessing(false);
    if (!result || result->isFailure()) {
        // The series stays as it was and the screen stays open; the user is told why.
        showSnack(result ? result->message() : tr3(QStringLiteral("오류"), QStringLiteral("エラー"), QStringLiteral("Error")), true);
        co_return;
    }
    notifyDataChanged();
    // The second argument is true when months were still left: month 3 of 12 gives true, month 12
    // of 12 gives false.
    AnalyticsService::instance().logInstallmentCompleted(months, current < months);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // The text uses the amount and the count returned by the payoff, not the figures shown in the
    // dialog before it.
    const QString amount = formatter->format(result->value().updatedAmount);
    const QString count = QString::number(result->value().deletedCount);
    showSuccessSnack(tr3(QStringLiteral("완납 처리 완료 (") + amount + QStringLiteral(", ") + count + QStringLiteral("건 삭제)"),
                         QStringLiteral("完済処理完了（") + amount + QStringLiteral("、") + count + QStringLiteral("件削除）"),
                         QStringLiteral("Payment completed (") + amount + QStringLiteral(", ") + count + QStringLiteral(" deleted)")));
    close(true);
}

}  // namespace quillet
