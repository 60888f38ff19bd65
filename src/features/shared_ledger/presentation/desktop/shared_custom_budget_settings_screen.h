#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"

namespace quillet {

// "/settings/shared-ledger/budget/custom": the custom budgets of the route's
// group (else the selected one) behind the pinned gate.
class SharedCustomBudgetSettingsScreen : public SharedLedgerPinnedPage {
    Q_OBJECT
public:
    SharedCustomBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent = nullptr);
};

}  // namespace quillet
