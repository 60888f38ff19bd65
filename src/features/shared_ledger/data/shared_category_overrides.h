#pragma once

#include "platform/state/provider.h"

#include <vector>

namespace quillet {

// What start-up installs for shared expense categories: the group's list
// read through the repository and the category store of a shared ledger.
std::vector<Override> sharedCategoryOverrides();

}  // namespace quillet
