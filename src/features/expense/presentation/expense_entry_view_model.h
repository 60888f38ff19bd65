#pragma once

#include "base/result.h"
#include "features/expense/domain/linked_expense_records.h"
#include "features/expense/presentation/expense_entry_intent.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillet {

class ExpenseRepository;
class FixedExpenseService;
class InstallmentService;

// The figures shown before an instalment series is paid off early.
struct EarlyPayoffInfo {
    qint64 currentAmount = 0;
    qint64 remainingAmount = 0;  // later payments, each rounded before adding
    int remainingCount = 0;
    qint64 totalAfterPayoff = 0;
    bool operator==(const EarlyPayoffInfo&) const = default;
};

// Said when a payment's payoff figures cannot be read (none, or it is gone).
QString earlyPayoffUnreadableText();

// The state of one expense entry form: takes the screens' intents, checks
// and saves the form through the expense repository, and creates fixed-expense
// templates and instalment series where the form asks for them.
class ExpenseEntryViewModel : public QObject {
    Q_OBJECT
public:
    // The services may be absent; the categories start loading at once.
    ExpenseEntryViewModel(std::shared_ptr<ExpenseRepository> repository, std::shared_ptr<FixedExpenseService> fixedExpenseService,
                          std::shared_ptr<InstallmentService> installmentService, QObject* parent = nullptr);

    const ExpenseEntryUiState& state() const { return _state; }
    // Completes when the intent is handled (a save once its outcome is published).
    QCoro::Task<void> onIntent(ExpenseEntryIntent intent);

    // None when the group has no payment after `currentNumber` or cannot be read.
    std::optional<EarlyPayoffInfo> getEarlyPayoffInfo(int currentNumber, const QString& groupId);
    Result<EarlyPayoffResult> completeEarlyPayoff(int currentNumber, const QString& groupId);
    Result<int> deleteInstallmentGroup(const QString& groupId);
    // The answers to the scope question an update of an instalment row asks.
    void confirmInstallmentScopeAll();
    void confirmInstallmentScopeCurrent();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(ExpenseEntryUiState state);
    const ExpenseEntryReady* ready() const { return std::get_if<ExpenseEntryReady>(&_state); }
    // Applies a change to the ready form; nothing in any other state.
    template <typename Change>
    void editForm(Change&& change);
    void applyFieldIntent(const ExpenseEntryIntent& intent);

    QCoro::Task<void> loadCategories();
    QCoro::Task<void> loadExpenseForEdit(qint64 expenseId);
    QCoro::Task<void> saveExpense();
    QCoro::Task<void> doSave(ExpenseEntryReady form);
    QCoro::Task<void> saveInstallmentSeries(ExpenseEntryReady form);
    QCoro::Task<void> updateExpense();

    std::optional<QString> createFixedExpenseFromEntry(const ExpenseEntryReady& form);
    void rollbackCreatedFixedExpense(const std::optional<QString>& fixedExpenseId);
    void publishFailure(ExpenseEntryReady form, const QString& message);

    std::shared_ptr<ExpenseRepository> _repository;
    std::shared_ptr<FixedExpenseService> _fixedExpenseService;
    std::shared_ptr<InstallmentService> _installmentService;
    ExpenseEntryUiState _state;
};

// One form per entry screen: released when no screen watches it, so every
// screen starts with a new form. The desktop side panel installs its own in
// a nested container.
extern const AutoDisposeProvider<ExpenseEntryViewModel> expenseEntryViewModelProvider;

}  // namespace quillet
