#pragma once

#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/domain/stats_date_range.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal ledger's summary of a range: the expenses of its whole days
// and the incomes between its two instants. A failed expense read is the
// value's error (the store's message); a failed income read counts no
// income. Read again after every data change; released when unwatched.
extern const FutureFamilyProvider<PeriodLedgerSummary, StatsDateRange> periodLedgerSummaryProvider;

}  // namespace quillet
