#pragma once

#include "platform/state/provider.h"

#include <vector>

namespace quillet {

// The seams of other features that the shared-ledger data fills, for the
// root container at start-up (beside the other features' overrides): the
// photo-memo store, the expense- and income-category stores, the basic and
// custom budget stores and the month, search, statistics, budget report and
// calendar sources of a shared ledger.
std::vector<Override> sharedLedgerDataOverrides();

}  // namespace quillet
