#pragma once

#include "platform/state/provider.h"

#include <vector>

namespace quillet {

// A group's month store, search source, statistics source, budget report
// source and calendar source, for the provider families that pick a
// ledger's implementation by its reference.
std::vector<Override> sharedLedgerSourceOverrides();

}  // namespace quillet
