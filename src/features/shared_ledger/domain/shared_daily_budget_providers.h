#pragma once

#include "features/shared_ledger/domain/shared_daily_budget_state.h"
#include "platform/state/provider.h"

#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// Pulls a group's budget row and, with a budget, its current cycle's
// expenses from the backend into the mirror; its completion is the signal
// (the value is always true).
// Re-runs on every tick of `sharedDashboardRefreshTickProvider`; released
// with its last watcher until a run succeeds, then held.
extern const FutureFamilyProvider<bool, QString> sharedDailyBudgetRemoteSnapshotProvider;
// Today's budget of a group from the mirror, after the snapshot; recomputed
// on every expense data change without a request. None when the mirror
// cannot be read; the snapshot's error when the pull failed.
extern const FutureFamilyProvider<std::optional<SharedDailyBudgetState>, QString> sharedDailyBudgetProvider;

}  // namespace quillet
