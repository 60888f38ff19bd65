/*
 * Keeps the edits of the budget settings form and derives the previews and the save request from
 * them. initFromState copies the loaded settings and stores a text snapshot as the baseline, and
 * the form is dirty when a fresh snapshot differs. Cycles and totals are worked out from the
 * pending start settings at the time passed in, so they reflect unsaved changes.
 */
#include "features/budget/presentation/basic_budget_form.h"

#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/daily_limit_formula.h"

namespace quillet {

namespace {

QString modeName(BudgetAmountInputMode mode) {
    switch (mode) {
    case BudgetAmountInputMode::monthly: return QStringLiteral("monthly");
    case BudgetAmountInputMode::daily: return QStringLiteral("daily");
    case BudgetAmountInputMode::dailyCumulative: return QStringLiteral("dailyCumulative");
    }
    return QStringLiteral("monthly");
}

bool meansAll(const std::optional<QSet<QString>>& ids) { return !ids || ids->isEmpty(); }

}  // namespace

void BasicBudgetForm::initFromState(const BudgetSettingsLoaded& loaded) {
    inputMode = loaded.inputMode;
    if (isDailyMode()) {
        // Only the loaded mode's amount is filled; the other becomes 0, so switching modes after
        // loading starts from an empty amount.
        dailyAmount = loaded.dailySeedAmount.value_or(0);
        monthlyAmount = 0;
    } else {
        monthlyAmount = loaded.monthlyBudget;
        dailyAmount = 0;
    }
    startDay = loaded.startDay;
    useLastDayOfMonth = loaded.useLastDayOfMonth;
    includedCategoryIds = loaded.includedCategoryIds;
    // Must follow the assignments above: a snapshot taken earlier would hold old values and make a
    // freshly loaded form look dirty.
    _baseline = snapshot();
    _initialised = true;
}

QString BasicBudgetForm::snapshot() const {
    // QSet has no fixed order, so without sorting the same ids could give different texts and a
    // false change.
    const QString ids = includedCategoryIds ? sortedIds(*includedCategoryIds).join(QLatin1Char(',')) : QStringLiteral("*");
    return QStringList{QString::number(monthlyAmount),
                       QString::number(dailyAmount),
                       modeName(inputMode),
                       QString::number(startDay),
                       useLastDayOfMonth ? QStringLiteral("true") : QStringLiteral("false"),
                       ids}
        .join(QLatin1Char('|'));
}

void BasicBudgetForm::setCurrentAmount(qint64 value) {
    if (isDailyMode())
        dailyAmount = value;
    else
        monthlyAmount = value;
}

BudgetCycle BasicBudgetForm::pendingCurrentCycle(const QDateTime& now) const {
    return BudgetCycleService::cycleContaining(now, startDay, useLastDayOfMonth);
}

BudgetCycle BasicBudgetForm::pendingNextCycle(const QDateTime& now) const {
    return BudgetCycleService::nextCycle(now, startDay, useLastDayOfMonth);
}

qint64 BasicBudgetForm::cycleTotal(const QDateTime& now) const {
    if (!isDailyMode()) return monthlyAmount;
    // The total depends on the current cycle's length: 10,000 a day makes 300,000 in a 30-day
    // cycle and 310,000 in a 31-day one.
    return dailyAmount * pendingCurrentCycle(now).totalDays();
}

SaveBasicBudgetForm BasicBudgetForm::saveIntent(const QDateTime& now) const {
    return SaveBasicBudgetForm{cycleTotal(now), inputMode, startDay, useLastDayOfMonth, includedCategoryIds};
}

bool BasicBudgetForm::cycleStartChanged(const BudgetSettingsLoaded& loaded) const {
    return startDay != loaded.startDay || useLastDayOfMonth != loaded.useLastDayOfMonth;
}

bool BasicBudgetForm::pendingStructureChanged(const BudgetSettingsLoaded& loaded) const {
    if (cycleStartChanged(loaded)) return true;
    const bool formAll = meansAll(includedCategoryIds);
    const bool loadedAll = meansAll(loaded.includedCategoryIds);
    // Past this line both sides hold a non-empty set, which the dereferences below rely on.
    if (formAll || loadedAll) return formAll != loadedAll;
    return *includedCategoryIds != *loaded.includedCategoryIds;
}

qint64 BasicBudgetForm::cumulativePreviewToday(const QDateTime& now, qint64 spentBeforeToday) const {
    const BudgetCycle cycle = pendingCurrentCycle(now);
    const int remaining = BudgetCycleService::remainingDays(now.date(), cycle);
    // With 10,000 a day, a 30-day cycle and 21 days remaining, today is day 30 - 21 + 1 = 10,
    // which gives 100,000; 120,000 spent earlier turns that into -20,000.
    return DailyLimitFormula::computeBaseDailyLimit(cycleTotal(now), dailyAmount, cycle.totalDays(), true, true, remaining,
                                                    spentBeforeToday);
}

qint64 relevantFixedExpense(const QList<FixedExpense>& fixedExpenses, const std::optional<QSet<QString>>& includedIds) {
    const bool filtered = includedIds && !includedIds->isEmpty();
    qint64 total = 0;
    for (const FixedExpense& expense : fixedExpenses) {
        if (expense.isExcludedFromBudget) continue;
        // An expense without a category cannot match a filter and is left out; with no filter it
        // counts.
        if (filtered && (!expense.categoryId || !includedIds->contains(*expense.categoryId))) continue;
        total += expense.amount;
    }
    return total;
}

int countSetCategoryBudgets(const QList<CategoryBudgetEntity>& budgets) {
    int count = 0;
    for (const CategoryBudgetEntity& budget : budgets)
        if (budget.budgetAmount.value_or(0) > 0) ++count;
    return count;
}

}  // namespace quillet
