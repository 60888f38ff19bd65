#pragma once

namespace quillet::devbackend {

class DevBackend;

// The page /dev/shared-ledgers: gives the demo account a shared ledger whose
// second member (partner@quillet.dev) has written a few expenses and
// incomes, for a person trying the shared screens. Loopback only, like the
// other development pages.
void registerSharedLedgerDemoPage(DevBackend& backend);

}  // namespace quillet::devbackend
