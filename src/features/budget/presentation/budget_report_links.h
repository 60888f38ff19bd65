#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace quillet {

// The expense-search and settings routes the budget report opens. Every id
// that goes into a route is percent-encoded, so an id holding "&", "=" or
// "#" cannot add or cut query parameters; ordinary ids read as before.

// "2025-03-01T00:00:00.000": a moment as local ISO-8601 text.
QString reportIsoText(const QDateTime& moment);

// A category spending row: categoryIds, cycleStart, cycleEnd, autoFocus, then groupId.
QString categorySpendingSearchRoute(const QString& categoryId, const QDateTime& start, const QDateTime& end,
                                    const LedgerRef& ledger);
// A category budget row: categoryIds, autoFocus, groupId, then the cycle's bounds when there is a cycle.
QString categoryBudgetSearchRoute(const QString& categoryId, const LedgerRef& ledger,
                                  const std::optional<BudgetCycle>& cycle);
// The search of a span restricted to some categories (none or empty: all):
// categoryIds (when any), cycleStart, cycleEnd, autoFocus, then groupId.
QString periodSearchRoute(const QStringList& categoryIds, const QDateTime& start, const QDateTime& end,
                          const LedgerRef& ledger);
// The search of one day, restricted to some categories (empty: all).
QString daySearchRoute(const QDate& day, const QStringList& categoryIds, const LedgerRef& ledger);
// What the cycle's budget counted so far: from its start to the earlier of
// its end and the end of today.
QString budgetIncludedSearchRoute(const BudgetCycle& cycle, const QStringList& categoryIds, const LedgerRef& ledger,
                                  const QDateTime& now);

// The basic budget settings of a shared ledger.
QString sharedBasicBudgetSettingsRoute(const QString& groupId);
// The custom budget settings of a ledger.
QString customBudgetSettingsRoute(const LedgerRef& ledger);

}  // namespace quillet
