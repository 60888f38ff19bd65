#pragma once

#include "features/shared_ledger/domain/shared_ledger_members.h"

#include <QString>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// The questions of the members sheet, asked over `from`'s window. A yes
// calls the backend once for the member; a success reloads the group's
// member list (a transfer the access state too) and is told in green, a
// failure in red with nothing reloaded. After every wait each ends quietly
// when `from` has gone.
QCoro::Task<void> showUpdateSharedLedgerMemberRoleDialog(QWidget* from, ProviderContainer& container, QString groupId,
                                                         SharedLedgerMember member, QString role);
QCoro::Task<void> showTransferSharedLedgerOwnershipDialog(QWidget* from, ProviderContainer& container, QString groupId,
                                                          SharedLedgerMember member);
QCoro::Task<void> showRemoveSharedLedgerMemberDialog(QWidget* from, ProviderContainer& container, QString groupId,
                                                     SharedLedgerMember member);

}  // namespace quillet
