/*
 * Finds which settings row governs a date and folds the completed periods into a running carry.
 * The build step moves one index forward through the history while it walks the periods, so both
 * lists must be sorted oldest first. A budget without rows is judged by a stand-alone row made
 * from its current settings.
 */
#include "features/budget/domain/custom_budget_rollover_chain.h"

#include "features/budget/domain/custom_budget_period_service.h"
#include "features/budget/domain/custom_budget_spending_timeline.h"

namespace quillet::CustomBudgetRolloverChain {

namespace {

CustomBudgetHistoryEntity fromBudget(const CustomBudgetEntity& budget) {
    CustomBudgetHistoryEntity settings;
    settings.customBudgetId = budget.id;
    settings.amount = budget.amount;
    settings.categoryIds = budget.categoryIds;
    settings.rolloverEnabled = budget.rolloverEnabled;
    settings.effectiveFrom = CustomBudgetPeriodService::startOf(budget);
    return settings;
}

// Index of the last row in force by `date`, moving forward from `index`:
// the dates asked for only grow, so the whole chain walks the rows once.
qsizetype advance(const QList<CustomBudgetHistoryEntity>& history, qsizetype index, const QDateTime& date) {
    while (index + 1 < history.size() && !(history[index + 1].effectiveFrom > date)) ++index;
    // Still -1 when even the first row starts after `date`; callers then use row 0.
    return index;
}

QSet<QString> idSetOf(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

}  // namespace

CustomBudgetHistoryEntity settingsAt(const QList<CustomBudgetHistoryEntity>& history, const CustomBudgetEntity& budget,
                                     const QDateTime& date) {
    if (history.isEmpty()) return fromBudget(budget);
    const qsizetype index = advance(history, -1, date);
    return history[index < 0 ? 0 : index];
}

Chain build(const QList<CustomBudgetPeriod>& completed, const QList<CustomBudgetHistoryEntity>& history,
            const CustomBudgetEntity& budget, const CustomBudgetSpendingTimeline& spending) {
    Chain chain;
    chain.entries.reserve(completed.size());
    const CustomBudgetHistoryEntity ownSettings = fromBudget(budget);
    qsizetype index = -1;
    // Compares addresses, which stay valid because neither the history nor `ownSettings` changes
    // during the walk. The category set is rebuilt just when another row takes over.
    const CustomBudgetHistoryEntity* cachedFor = nullptr;
    QSet<QString> categories;
    qint64 carry = 0;
    for (const CustomBudgetPeriod& period : completed) {
        const CustomBudgetHistoryEntity* settings = &ownSettings;
        if (!history.isEmpty()) {
            index = advance(history, index, period.start);
            settings = &history[index < 0 ? 0 : index];
        }
        if (settings != cachedFor) {
            categories = idSetOf(settings->categoryIds);
            cachedFor = settings;
        }
        const qint64 spent = spending.sum(period.start.toMSecsSinceEpoch(), period.end.toMSecsSinceEpoch(), categories);
        const qint64 carriedIn = settings->rolloverEnabled ? carry : 0;
        // Overspending carries on as a negative amount. With 100 per period, spending 70 hands on
        // 30, and spending 150 next hands on 30 + 100 - 150 = -20. A period with rollover off
        // hands on 0, so a later one with rollover on starts afresh.
        carry = settings->rolloverEnabled ? carriedIn + settings->amount - spent : 0;
        chain.entries.append({period.start, period.end, settings->amount, spent, carriedIn, carry, settings->categoryIds});
    }
    chain.finalCarry = carry;
    return chain;
}

}  // namespace quillet::CustomBudgetRolloverChain
