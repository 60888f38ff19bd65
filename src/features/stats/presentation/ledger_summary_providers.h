#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/stats_date_range.h"
#include "features/stats/presentation/ledger_stats_keys.h"
#include "platform/state/provider.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// Loads what the ledger summary card shows (the range's summary and whether
// the ledger has any income), so that the card opens with its figures.
// Never fails: an error stays in its state object for the card to show.
// Keeping the values is left to the screens that watch them.
QCoro::Task<void> prefetchLedgerCard(ProviderContainer& container, StatsDateRange range, LedgerRef ledger);

// Whether both of the card's state objects hold a value or an error; false
// while either loads for the first time. An error counts as settled, so a
// screen waiting for it never waits forever.
bool isLedgerCardSettled(ProviderContainer& container, const StatsDateRange& range, const LedgerRef& ledger);

// The same answer as a state object, for a screen that rebuilds when it
// changes: listen to it. Released when unwatched.
extern const ValueFamilyProvider<bool, LedgerRangeKey> ledgerCardSettledProvider;

}  // namespace quillet
