#pragma once

#include "platform/state/provider.h"

#include <functional>

class QWidget;

namespace quillet {

// Starts creating or joining a separate ledger from a screen. Empty until the
// creation and joining screens install theirs; a ledger chooser then offers
// no "Add ledger" entry rather than one that does nothing.
using AddSharedLedgerFlow = std::function<void(QWidget* from)>;
inline const ValueProvider<AddSharedLedgerFlow> showAddSharedLedgerFlowProvider{
    [](Ref&) { return AddSharedLedgerFlow{}; }, QStringLiteral("showAddSharedLedgerFlowProvider")};

}  // namespace quillet
