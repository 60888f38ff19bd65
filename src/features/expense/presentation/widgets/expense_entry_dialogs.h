#pragma once

#include "features/expense/presentation/expense_entry_ui_state.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

class CurrencyFormatter;
class FixedExpenseService;
struct EarlyPayoffInfo;

// The dialogs around instalment series and fixed expenses that the entry
// screens and the month list show. They decide nothing: each shows its texts
// and the caller's figures, closes, and then calls the chosen action's
// callback without waiting for it. Cancel only closes; so do Escape and a
// click on the window's close button unless a dialog says otherwise. Each
// task completes when its dialog has closed.
class ExpenseEntryDialogs {
public:
    using Action = std::function<void()>;

    // "Delete all" calls `confirm`. The total shown is monthly × months.
    static QCoro::Task<> showInstallmentDeleteDialog(QWidget* context, const CurrencyFormatter& formatter,
                                                     qint64 monthlyAmount, Action confirm, QString store, int months);
    // Escape does not close it; each button calls its callback.
    static QCoro::Task<> showInstallmentScopeDialog(QWidget* context, Action onAll, Action onCurrent);
    static QCoro::Task<> showEarlyPayoffDialog(QWidget* context, const CurrencyFormatter& formatter, int currentNumber,
                                               Action confirm, EarlyPayoffInfo info, QString store, int months);
    static QCoro::Task<> showInstallmentEditBlockedDialog(QWidget* context, Action onDelete);
    static QCoro::Task<> showFixedExpenseDeleteDialog(QWidget* context, Action onDeleteCompletely, Action onDeleteThisOnly);
    // Whether the template still exists: a failure counts as no.
    static bool hasLiveFixedExpenseTemplate(FixedExpenseService& service, const QString& fixedExpenseId);
    static QCoro::Task<> showUnlinkFixedExpenseWarningDialog(QWidget* context, Action onCancel, Action onConfirm);
    // Escape does not close it; "OK" and the close button call `onDismiss`.
    // Without change information no dialog is shown and nothing is called.
    static QCoro::Task<> showFixedExpenseChangeDialog(QWidget* context, std::optional<FixedExpenseChangeInfo> info,
                                                      const CurrencyFormatter& formatter, Action onDismiss);
    // The question before typed input is dropped: true when the user chose
    // to close anyway; Cancel, Escape and the close button keep the input.
    static QCoro::Task<bool> askDiscardUnsavedInput(QWidget* context);
};

}  // namespace quillet
