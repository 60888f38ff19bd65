#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"

namespace quillet {

// "/settings/shared-ledger/budget/category": the category budgets of the
// route's group (else the selected one) behind the pinned gate.
class SharedCategoryBudgetSettingsScreen : public SharedLedgerPinnedPage {
    Q_OBJECT
public:
    SharedCategoryBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent = nullptr);
};

}  // namespace quillet
