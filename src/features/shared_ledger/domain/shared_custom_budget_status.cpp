/*
 * Works out how much of a custom budget a shared group has used in the period holding now, and
 * what earlier periods carry into it. The status reduces the settings history to rows that begin a
 * period, picks the current settings from them, builds the rollover chain over the completed
 * periods and sums the spending so far. Expenses are first turned into a timeline, which a caller
 * can also pass ready made. The fetch start tells how far back those expenses must reach.
 */
#include "features/shared_ledger/domain/shared_custom_budget_status.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "features/shared_ledger/domain/shared_budget_spending.h"

#include <QSet>

#include <algorithm>

namespace quillet {

namespace {

QSet<QString> sharedBudgetCategorySet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

QDate localDateOf(const QDateTime& instant) { return instant.toLocalTime().date(); }

}  // namespace

// Both bounds are inclusive, and an empty category list counts all categories. With `asOf` on 10
// March, a period from 1 to 31 March is summed through the end of 10 March; without it, through
// the end of the period.
qint64 _usageIn(const QList<SharedExpense>& expenses, const CustomBudgetPeriod& period, const QStringList& categoryIds,
                std::optional<QDateTime> asOf) {
    const QSet<QString> categories = sharedBudgetCategorySet(categoryIds);
    const qint64 fromMs = period.start.toMSecsSinceEpoch();
    qint64 toMs = period.end.toMSecsSinceEpoch();
    if (asOf) toMs = std::min(toMs, calendar::endOfDay(localDateOf(*asOf)).toMSecsSinceEpoch());
    qint64 used = 0;
    for (const SharedExpense& expense : expenses) {
        if (expense.isExcludedFromBudget) continue;
        if (!categories.isEmpty() && !categories.contains(expense.sharedCategoryId)) continue;
        if (expense.date < fromMs || expense.date > toMs) continue;
        used += roundHalfAwayFromZero(expense.amount);
    }
    return used;
}

CustomBudgetHistoryEntity _resolveSettings(const QList<CustomBudgetHistoryEntity>& histories, const CustomBudgetEntity& budget,
                                           const QDateTime& date) {
    // The personal chain resolves by the same rule.
    return CustomBudgetRolloverChain::settingsAt(histories, budget, date);
}

// Keeps the rows that take effect on a day a period begins, judged by local date so that the time
// of day plays no part. With periods starting on 1 and 8 March, a row of 8 March stays and one of
// 10 March goes. The remaining rows keep their order.
QList<CustomBudgetHistoryEntity> filterHistoriesForGrid(const CustomBudgetEntity& budget,
                                                        const QList<CustomBudgetHistoryEntity>& histories) {
    const QDate startDay = localDateOf(budget.startDate);
    QList<CustomBudgetHistoryEntity> onGrid;
    for (const CustomBudgetHistoryEntity& row : histories) {
        const QDate day = localDateOf(row.effectiveFrom);
        bool keep = day == startDay;
        if (!keep) {
            const std::optional<CustomBudgetPeriod> period =
                CustomBudgetPeriodService::periodContaining(calendar::startOfDay(day), budget);
            // A day that no period holds is dropped too.
            keep = period && period->start.date() == day;
        }
        if (keep) onGrid.append(row);
    }
    return onGrid;
}

CustomBudgetSpendingTimeline sharedCustomBudgetSpendingTimeline(const QList<SharedExpense>& expenses) {
    return CustomBudgetSpendingTimeline(sharedBudgetSpendingOf(expenses));
}

CustomBudgetRolloverChain::Chain sharedCustomBudgetRolloverChain(const CustomBudgetEntity& budget,
                                                                 const QList<CustomBudgetPeriod>& completed,
                                                                 const QList<SharedExpense>& expenses,
                                                                 const QList<CustomBudgetHistoryEntity>& histories) {
    return sharedCustomBudgetRolloverChain(budget, completed, sharedCustomBudgetSpendingTimeline(expenses), histories);
}

CustomBudgetRolloverChain::Chain sharedCustomBudgetRolloverChain(const CustomBudgetEntity& budget,
                                                                 const QList<CustomBudgetPeriod>& completed,
                                                                 const CustomBudgetSpendingTimeline& spending,
                                                                 const QList<CustomBudgetHistoryEntity>& histories) {
    return CustomBudgetRolloverChain::build(completed, histories, budget, spending);
}

std::optional<CustomBudgetStatusEntity> computeSharedCustomBudgetStatus(const QDateTime& now, const CustomBudgetEntity& budget,
                                                                        const QList<SharedExpense>& expenses,
                                                                        const QList<CustomBudgetHistoryEntity>& histories) {
    // Tested before the timeline is built, so a budget without a current period costs no
    // conversion of the expenses. The overload called next tests again because it can be called
    // alone.
    if (!CustomBudgetPeriodService::periodContaining(now, budget)) return std::nullopt;
    return computeSharedCustomBudgetStatus(now, budget, sharedCustomBudgetSpendingTimeline(expenses), histories);
}

std::optional<CustomBudgetStatusEntity> computeSharedCustomBudgetStatus(const QDateTime& now, const CustomBudgetEntity& budget,
                                                                        const CustomBudgetSpendingTimeline& spending,
                                                                        const QList<CustomBudgetHistoryEntity>& histories) {
    const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(now, budget);
    if (!current) return std::nullopt;
    // The filtered rows serve both the settings and the chain; given different rows, the two could
    // disagree on the settings of a period.
    const QList<CustomBudgetHistoryEntity> grid = filterHistoriesForGrid(budget, histories);
    // Asked for the period's start, not for now, so one set of settings covers the whole period.
    const CustomBudgetHistoryEntity settings = _resolveSettings(grid, budget, current->start);
    const CustomBudgetRolloverChain::Chain chain =
        sharedCustomBudgetRolloverChain(budget, CustomBudgetPeriodService::completedPeriodsBefore(now, budget), spending, grid);
    // Spending dated after the end of today does not count yet.
    const qint64 countedUntil = std::min(current->end, calendar::endOfDay(localDateOf(now))).toMSecsSinceEpoch();
    const qint64 used =
        spending.sum(current->start.toMSecsSinceEpoch(), countedUntil, sharedBudgetCategorySet(settings.categoryIds));
    // The chain is built in either case, but its carry counts only if the current settings enable
    // rollover; otherwise it is 0.
    return CustomBudgetStatusEntity{budget,          current->start,       current->end,
                                    settings.amount, settings.categoryIds, settings.rolloverEnabled ? chain.finalCarry : 0,
                                    used};
}

QDateTime sharedCustomBudgetFetchStart(const CustomBudgetEntity& budget, const QDateTime& now) {
    const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(now, budget);
    if (!current) return CustomBudgetPeriodService::startOf(budget);
    const QList<CustomBudgetPeriod> completed = CustomBudgetPeriodService::completedPeriodsBefore(now, budget);
    // The chain needs the spending of the completed periods, so the fetch begins with the first of
    // them, which relies on the list being oldest first. With periods starting on 1, 8 and 15
    // March and now on 17 March, that is 1 March.
    return completed.isEmpty() ? current->start : completed.first().start;
}

}  // namespace quillet
