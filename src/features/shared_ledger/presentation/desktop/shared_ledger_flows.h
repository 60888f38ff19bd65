#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"
#include "platform/state/provider.h"

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;
struct SharedLedgerOutcome;

// The ways to a new separate ledger, started from a screen (`from`): they
// show their outcome as a snack message and change state, nothing else.
// After every wait a flow ends quietly when `from` has gone; while one flow
// runs, starting another does nothing.

// The add sheet, then the create or join flow it was closed with.
QCoro::Task<void> showAddSharedLedgerFlow(ProviderContainer& container, QWidget* from);
// The create page, the group, the stored choice, the default categories,
// then the group's detail page.
QCoro::Task<void> showCreateSharedLedgerFlow(ProviderContainer& container, QWidget* from);
// The invite-code question, the join and the stored choice.
QCoro::Task<void> showAcceptSharedLedgerInviteFlow(ProviderContainer& container, QWidget* from);
void showSharedLedgerInviteAcceptResult(QWidget* from, const Result<SharedLedgerGroup>& result);

// Fills `showAddSharedLedgerFlowProvider` with the add flow over the
// container that reads it, for the ledger choosers' "Add ledger".
Override addSharedLedgerFlowOverride();

// A one-line message on the window of `from`: green for a success, red for a
// failure, the default colour for a neutral outcome.
void showSharedLedgerOutcome(QWidget* from, const SharedLedgerOutcome& outcome);

}  // namespace quillet
