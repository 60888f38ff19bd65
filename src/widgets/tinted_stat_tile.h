#pragma once

#include "widgets/box_decoration.h"

namespace quillet {

// The box of the small statistic tiles on ledger summary cards: a light
// teal tint with rounded corners, the same in both themes.
BoxDecoration tintedStatTileDecoration();

}  // namespace quillet
