#pragma once

#include "features/shared_ledger/domain/shared_ledger_group.h"

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// The actions on a whole group, started from its detail page (`screen`):
// each asks first, calls the backend once, tells the outcome on the
// screen's window and makes the access state evaluate again. None
// navigates; the detail page closes itself once its group is gone. After
// every wait a routine ends quietly when `screen` has gone.

// The owner (by the account id) deletes the group for everybody; anyone
// else leaves it. A success forgets the stored choice, whichever group it named.
QCoro::Task<void> showLeaveOrDeleteSharedLedgerDialog(QWidget* screen, ProviderContainer& container, SharedLedgerGroup group);
QCoro::Task<void> showClaimSharedLedgerOwnershipDialog(QWidget* screen, ProviderContainer& container, SharedLedgerGroup group);
// A blank or unchanged name sends nothing.
QCoro::Task<void> showRenameSharedLedgerDialog(QWidget* screen, ProviderContainer& container, SharedLedgerGroup group);

}  // namespace quillet
