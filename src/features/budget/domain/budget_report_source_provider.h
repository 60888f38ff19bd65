#pragma once

#include "features/budget/domain/budget_report_source.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillet {

// Builds a shared ledger's report source from its group id, watching through
// `ref` what it is built over. The shared-ledger data installs its own at
// start-up (which is why this sits below the presentation, beside the
// interface); until then every call fails with a clear message.
using SharedBudgetReportSourceFactory = std::function<std::shared_ptr<BudgetReportSource>(Ref& ref, const QString& groupId)>;
extern const ValueProvider<SharedBudgetReportSourceFactory> sharedBudgetReportSourceFactoryProvider;

// The budget report's source for a ledger, released when no screen watches
// it. The personal source reads current data on every call and so stays;
// a shared one is built anew after every change of expense data.
extern const FutureFamilyProvider<std::shared_ptr<BudgetReportSource>, LedgerRef> budgetReportSourceProvider;

}  // namespace quillet
