#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_group_route.h"

namespace quillet {

class BasicBudgetSettingsScreen;

// "/settings/shared-ledger/budget/basic": the main budget of the route's
// group, read-only for members who may not manage the group's content.
// Without the group listed (and without a group id at all) it shows the
// header over the pinned gate.
class SharedBasicBudgetSettingsScreen : public SharedLedgerGroupRoute {
    Q_OBJECT
public:
    SharedBasicBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent = nullptr);

    BasicBudgetSettingsScreen* settings() const;
};

}  // namespace quillet
