#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "platform/state/provider.h"

#include <QDateTime>

#include <optional>
#include <utility>

namespace quillet {

// The personal budget cycle that holds now, or none when it cannot be
// read; again after every change of expense data.
extern const FutureProvider<std::optional<BudgetCycle>> currentCycleProvider;

// A cycle as a family key: its first and last instants.
using CycleSpan = std::pair<QDateTime, QDateTime>;
inline CycleSpan cycleSpanOf(const BudgetCycle& cycle) { return {cycle.start, cycle.end}; }

// What the cycle's budget-counted expenses add up to (whole days from its
// first to its last day), or none when they cannot be read; again after
// every change of expense data.
extern const FutureFamilyProvider<std::optional<qint64>, CycleSpan> cycleExpenseTotalProvider;

}  // namespace quillet
