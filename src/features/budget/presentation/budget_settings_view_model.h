#pragma once

#include "base/result.h"
#include "features/budget/presentation/budget_settings_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BasicBudgetStore;

// Loads, saves and clears one ledger's basic budget through its store and
// reports each change to analytics. A save arrives as one cycle's total; the
// daily modes get their per-day amount back by dividing it by the days of
// the cycle that holds now under the saved start settings.
class BudgetSettingsViewModel : public QObject {
    Q_OBJECT
public:
    BudgetSettingsViewModel(std::shared_ptr<BasicBudgetStore> store, LedgerRef ledger, QObject* parent = nullptr);

    const BudgetSettingsUiState& state() const { return _state; }
    // Completes when the intent's work has ended.
    QCoro::Task<void> onIntent(BudgetSettingsIntent intent);
    // The same, started without waiting (for screens).
    void send(const BudgetSettingsIntent& intent);

    // "shared" for a shared ledger's store, else "personal".
    QString ledgerScope() const;

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> loadBudget();
    QCoro::Task<void> loadCategoryBudgets();
    QCoro::Task<void> loadFixedExpenses();
    QCoro::Task<void> loadCategories();
    QCoro::Task<void> save(BudgetSettingsLoaded kept, SaveBasicBudgetForm form);
    QCoro::Task<void> clear();
    // Reads one list from the store into the loaded state, when it is still loaded.
    template <typename T, typename Apply>
    QCoro::Task<void> loadInto(QCoro::Task<Result<T>> (BasicBudgetStore::*read)(), Apply apply);
    // Replaces a few fields of the loaded state, when it is still loaded.
    template <typename Change>
    void mergeIntoLoaded(Change change);
    void setState(BudgetSettingsUiState state);

    std::shared_ptr<BasicBudgetStore> _store;
    LedgerRef _ledger;
    BudgetSettingsUiState _state;
};

// One per ledger while a screen watches it; it starts loading when made.
extern const FamilyProvider<BudgetSettingsViewModel, LedgerRef> budgetSettingsViewModelProvider;

}  // namespace quillet
