#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"

namespace quillet {

// "/settings/shared-ledger/budget": the budget hub of the route's group
// behind the pinned gate; without a group id, of the selected group with the
// group selector above it.
class SharedBudgetSettingsScreen : public SharedLedgerPinnedPage {
    Q_OBJECT
public:
    SharedBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent = nullptr);

    static QString title();
};

}  // namespace quillet
