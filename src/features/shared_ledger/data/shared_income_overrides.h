#pragma once

#include "platform/state/provider.h"

#include <vector>

namespace quillet {

// What start-up installs so that a shared ledger's income categories reach
// the group's store: the factory behind `incomeCategoryStoreProvider`.
std::vector<Override> sharedIncomeOverrides();

}  // namespace quillet
