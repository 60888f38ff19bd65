#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_group_route.h"

namespace quillet {

class BudgetReportScreen;
class Navigator;

// "/shared/budget/report": the budget report of a group, with its own app
// bar. The route's group id names the group; without one the selected group
// is shown (the statistics tab opens it so). Another group builds a report
// of its own ("shared-budget-report-" + id). Without a group it shows the
// header over the pinned gate.
class SharedBudgetReportScreen : public SharedLedgerGroupRoute {
    Q_OBJECT
public:
    SharedBudgetReportScreen(ProviderContainer& container, Navigator* navigator, std::optional<QString> groupId,
                             QWidget* parent = nullptr);

    BudgetReportScreen* report() const;
};

}  // namespace quillet
