#pragma once

#include "platform/state/provider.h"

#include <vector>

namespace quillet {

// The seams of other features that the shared-ledger data fills, for the
// root container at start-up (beside the other features' overrides): the
// photo-memo store and the expense- and income-category stores of a
// shared ledger.
std::vector<Override> sharedLedgerDataOverrides();

}  // namespace quillet
