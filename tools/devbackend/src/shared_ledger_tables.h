#pragma once

#include <QStringList>

namespace quillet::devbackend {

class DevBackend;

// The tables of a shared ledger's data, every one keyed by group: in the
// order the purge of a group clears them.
QStringList sharedLedgerDataTables();

// The shared-ledger tables and their access rules: a group's rows reach its
// active members only, while the group is active; what a member may write
// depends on their role (see docs/ARCHITECTURE.md). Registers the group
// procedures too, and backs `SharedLedgerMembership` with the member rows.
void registerSharedLedgerTables(DevBackend& backend);

}  // namespace quillet::devbackend
