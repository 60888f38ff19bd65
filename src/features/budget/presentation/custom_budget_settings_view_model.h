#pragma once

#include "features/budget/presentation/custom_budget_settings_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CustomBudgetStore;

// The custom budgets of one ledger with their current periods, the ledger's
// monthly budget (for the sum warning) and its categories; creates, updates
// and deletes through the ledger's custom budget store.
class CustomBudgetSettingsViewModel : public QObject {
    Q_OBJECT
public:
    // Starts loading at once. `ledgerScope` is "personal" or "shared", as analytics name it.
    CustomBudgetSettingsViewModel(std::shared_ptr<CustomBudgetStore> store, QString ledgerScope,
                                  QObject* parent = nullptr);

    const CustomBudgetSettingsUiState& state() const { return _state; }
    // Completes when the intent's work has ended.
    QCoro::Task<void> onIntent(CustomBudgetSettingsIntent intent);
    // The same, started without waiting.
    void send(const CustomBudgetSettingsIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> change(CustomBudgetSettingsIntent intent);
    void logChange(const QString& action, const CustomBudgetEntity& budget, std::optional<CustomBudgetApplyMode> mode);
    void setState(CustomBudgetSettingsUiState state);

    std::shared_ptr<CustomBudgetStore> _store;
    QString _ledgerScope;
    CustomBudgetSettingsUiState _state;
};

// One per ledger while a screen watches it.
extern const FamilyProvider<CustomBudgetSettingsViewModel, LedgerRef> customBudgetSettingsViewModelProvider;

}  // namespace quillet
