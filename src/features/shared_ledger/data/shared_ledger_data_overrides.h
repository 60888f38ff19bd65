#pragma once

#include "platform/state/provider.h"

#include <vector>

namespace quillet {

// The seams of other features that the shared-ledger data fills, for the
// root container at start-up (beside the other features' overrides): the
// photo-memo store, the expense- and income-category stores and the basic
// budget store of a shared ledger.
std::vector<Override> sharedLedgerDataOverrides();

}  // namespace quillet
