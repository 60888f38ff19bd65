#pragma once

#include "widgets/box_decoration.h"

class QWidget;

namespace quillet {

// The pill behind the ledger chooser and other ledger headers: the primary
// colour at 8 % (16 % in the dark theme), corners of 10.
BoxDecoration headerPillDecoration(const QWidget* widget);

}  // namespace quillet
