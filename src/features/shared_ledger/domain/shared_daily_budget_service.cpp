/*
 * Sums a shared group's counted spending for the budget cycle and for today, then passes both to
 * the personal daily budget formula. The cycle comes from the budget's own start-day settings, and
 * the inclusion rule is applied to each expense before its date is looked at.
 */
#include "features/shared_ledger/domain/shared_daily_budget_service.h"

#include "core/rounding.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/dashboard/domain/daily_budget_service.h"

#include <algorithm>

namespace quillet {

bool isSharedBudgetIncludedFor(const SharedExpense& expense, const std::optional<QSet<QString>>& includedCategoryIds) {
    if (expense.isExcludedFromBudget) return false;
    // An empty set filters nothing, just like an absent one.
    return !includedCategoryIds || includedCategoryIds->isEmpty() || includedCategoryIds->contains(expense.sharedCategoryId);
}

BudgetCycle SharedDailyBudgetService::cycleFor(const SharedBudget& budget, const QDateTime& now) {
    return BudgetCycleService::cycleContaining(now, budget.startDay, budget.useLastDayOfMonth);
}

std::optional<DailyBudgetEntity> SharedDailyBudgetService::compute(const SharedBudget& budget,
                                                                   const QList<SharedExpense>& expenses,
                                                                   const QDateTime& now) {
    if (budget.monthlyBudget < 1) return std::nullopt;
    const BudgetCycle cycle = cycleFor(budget, now);
    const QDate todayDate = now.toLocalTime().date();
    const QDateTime today(todayDate, QTime(0, 0));
    // The last millisecond of today's date: midnight plus 24 hours would end a
    // 25-hour day an hour early.
    const qint64 endOfToday = QDateTime(todayDate, QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
    const qint64 todayStart = today.toMSecsSinceEpoch();
    const qint64 windowStart = cycle.start.toMSecsSinceEpoch();
    // On 10 June, in a cycle ending on 30 June, the window closes at 10 June 23:59:59.999, so an
    // expense dated 11 June is not yet spent.
    const qint64 windowEnd = std::min(cycle.end.toMSecsSinceEpoch(), endOfToday);
    qint64 cycleSpent = 0;
    qint64 spentToday = 0;
    for (const SharedExpense& expense : expenses) {
        if (!isSharedBudgetIncludedFor(expense, budget.includedCategoryIds)) continue;
        // Both ends are inclusive, and the list needs no order.
        if (expense.date < windowStart || expense.date > windowEnd) continue;
        // Rounding comes before adding: two expenses of 10.5 count as 11 + 11 = 22, not 21.
        const qint64 amount = roundHalfAwayFromZero(expense.amount);
        cycleSpent += amount;
        // Today's amount is also part of cycleSpent.
        if (expense.date >= todayStart) spentToday += amount;
    }
    return DailyBudgetService::computeDailyBudget(cycle, budget.dailySeedAmount, budget.mode(), budget.monthlyBudget,
                                                  cycleSpent, today, spentToday);
}

}  // namespace quillet
