#pragma once

#include "features/budget/presentation/custom_budget_settings_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillet {

class BudgetBodyPages;
class CustomBudgetSettingsViewModel;
class ProviderContainer;

// The custom budgets of one ledger as cards, a warning when together they
// exceed the monthly budget, and the way into the edit sheet. The page that
// hosts it gives the title and frame.
class CustomBudgetSettingsBody : public QWidget {
    Q_OBJECT
public:
    CustomBudgetSettingsBody(ProviderContainer& container, LedgerRef ledger, QWidget* parent = nullptr);
    ~CustomBudgetSettingsBody() override;

    CustomBudgetSettingsViewModel* viewModel() const { return _viewModel.get(); }
    // Opens the edit sheet for that budget (none: a new one) and applies its result.
    QCoro::Task<void> openEditor(std::optional<CustomBudgetEntity> existing);

private:
    void render();
    void renderLoaded(const CustomBudgetSettingsLoaded& loaded);

    ProviderContainer& _container;
    LedgerRef _ledger;
    std::shared_ptr<CustomBudgetSettingsViewModel> _viewModel;
    BudgetBodyPages* _pages = nullptr;
    QWidget* _content = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _rows = nullptr;
    QPushButton* _add = nullptr;
};

}  // namespace quillet
