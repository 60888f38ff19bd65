#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/dashboard/domain/daily_budget_entity.h"
#include "features/shared_ledger/domain/shared_budget.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <optional>

namespace quillet {

// Whether a shared expense counts toward its group's budget: never when it is
// excluded; otherwise always without a category set, else when its category is in it.
bool isSharedBudgetIncludedFor(const SharedExpense& expense, const std::optional<QSet<QString>>& includedCategoryIds);

// Today's budget of a shared group, from its settings and its expenses,
// through the personal ledger's daily-limit formula. Stateless.
class SharedDailyBudgetService {
public:
    // The cycle holding `now` under the budget's current start day and flag.
    static BudgetCycle cycleFor(const SharedBudget& budget, const QDateTime& now);
    // None without a total of at least 1. The expenses may be any of the
    // group's: only those of the cycle up to the end of today that count are
    // summed, each rounded first; the formula runs at today's midnight.
    static std::optional<DailyBudgetEntity> compute(const SharedBudget& budget, const QList<SharedExpense>& expenses,
                                                    const QDateTime& now);
};

}  // namespace quillet
