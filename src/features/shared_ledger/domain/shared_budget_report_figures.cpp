/*
 * Computes the figures of a shared group's budget report from its settings history, expenses and
 * categories, keeping no state between calls. The cycle list comes from a walk back from now that
 * asks at each step which settings were in force. A cycle then yields a range of whole days, and
 * the review sums the expenses handed in for that range against category budgets. Custom periods
 * are summed apart, with their own date limits.
 */
#include "features/shared_ledger/domain/shared_budget_report_figures.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/stats/domain/calendar_day_index.h"
#include "features/stats/domain/category_sums.h"
#include "features/stats/domain/period_ledger_summary.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Ends the walk back whatever the dates say. With month-long cycles the year limit below comes
// first, 19 * 12 = 228 months back, but cycles cut short by changed start days can reach this cap.
constexpr int kMaxReportCycles = 240;
constexpr int kReportYearsBack = 19;
constexpr int kShownOverBudget = 3;

// One settings entry of the walk, its time read once as a number.
struct CycleSettings {
    qint64 createdAtMs = 0;
    int startDay = 1;
    bool useLastDayOfMonth = false;
};

// The settings in force at the instants of a walk back in time: the newest
// entry created at or before the instant, else the current settings. The
// instants only decrease, so the position only moves forward.
class SettingsWalk {
public:
    SettingsWalk(std::vector<CycleSettings> newestFirst, CycleSettings fallback)
        : _newestFirst(std::move(newestFirst)), _fallback(fallback) {}

    BudgetCycle cycleContaining(const QDateTime& instant) {
        // Entries newer than the instant are skipped for good, so a later instant must not follow
        // an earlier one. With entries created at 300, 200 and 100, instant 250 settles on 200 and
        // instant 150 then moves on to 100.
        const qint64 at = instant.toMSecsSinceEpoch();
        while (_next < _newestFirst.size() && _newestFirst[_next].createdAtMs > at) ++_next;
        const CycleSettings& settings = _next < _newestFirst.size() ? _newestFirst[_next] : _fallback;
        return BudgetCycleService::cycleContaining(instant, settings.startDay, settings.useLastDayOfMonth);
    }

private:
    std::vector<CycleSettings> _newestFirst;
    CycleSettings _fallback;
    size_t _next = 0;
};

SettingsWalk settingsWalkOf(const QList<SharedBudgetSettingsRecord>& historyAsc, const SharedBudget& current,
                            const QDateTime& now) {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::vector<CycleSettings> settings;
    settings.reserve(size_t(historyAsc.size()) + 1);
    for (const SharedBudgetSettingsRecord& record : historyAsc) {
        const qint64 createdAtMs = record.createdAt.toMSecsSinceEpoch();
        // A row dated after now is not in force yet; left in, it could be taken for the newest row
        // in the comparison below.
        if (createdAtMs > nowMs) continue;
        settings.push_back({createdAtMs, record.startDay, record.useLastDayOfMonth});
    }
    // Stamped with now, the added entry wins at now itself but at no earlier instant, so older
    // cycles keep the settings of their own time.
    if (settings.empty() || settings.back().startDay != current.startDay ||
        settings.back().useLastDayOfMonth != current.useLastDayOfMonth)
        settings.push_back({nowMs, current.startDay, current.useLastDayOfMonth});
    // Newest first; of equal times the one listed later (the current
    // settings added above) comes first.
    std::stable_sort(settings.begin(), settings.end(),
                     [](const CycleSettings& a, const CycleSettings& b) { return a.createdAtMs < b.createdAtMs; });
    std::reverse(settings.begin(), settings.end());
    return SettingsWalk(std::move(settings), {nowMs, current.startDay, current.useLastDayOfMonth});
}

}  // namespace

StatsDateRange resolveSharedBudgetReportExpenseRange(const BudgetCycle& cycle, const QDateTime& now) {
    const StatsDateRange ledger = resolveLedgerRangeForCycle(cycle, now);
    return {calendar::startOfDay(ledger.start.toLocalTime().date()), calendar::startOfDay(ledger.end.toLocalTime().date())};
}

QList<BudgetCycle> sharedBudgetReportCycles(const QList<SharedBudgetSettingsRecord>& historyAsc, const SharedBudget& current,
                                            const std::optional<QDateTime>& earliestExpense, const QDateTime& now) {
    SettingsWalk walk = settingsWalkOf(historyAsc, current, now);
    const BudgetCycle currentCycle = walk.cycleContaining(now);
    if (!earliestExpense || !(*earliestExpense < currentCycle.start)) return {currentCycle};

    const QDate today = now.toLocalTime().date();
    const QDateTime oldestAllowed = calendar::startOfDay(QDate(today.year() - kReportYearsBack, today.month(), 1));
    const QDateTime lowerBound = std::max(*earliestExpense, oldestAllowed);
    std::vector<BudgetCycle> newestFirst{currentCycle};
    while (newestFirst.back().start > lowerBound && newestFirst.size() < size_t(kMaxReportCycles)) {
        // One millisecond before the later cycle's start lies in the cycle before it, so each pass
        // goes further back and the walk gets the decreasing instants it needs.
        const QDateTime end = newestFirst.back().start.addMSecs(-1);
        const BudgetCycle holding = walk.cycleContaining(end);
        // The end is the instant just before the later cycle, not the holding cycle's own end, so
        // a changed start day causes no overlap. If the later cycle starts on 25 March and the
        // earlier settings start cycles on the 1st, this one runs from 1 to 24 March.
        newestFirst.push_back(BudgetCycle{holding.start, end, holding.startDay, holding.useLastDayOfMonth});
    }
    return QList<BudgetCycle>(newestFirst.rbegin(), newestFirst.rend());
}

MonthlyReviewEntity sharedBudgetReview(const BudgetCycle& cycle, const StatsDateRange& range,
                                       const std::optional<SharedBudget>& budget, const QList<SharedExpense>& expenses,
                                       const QList<SharedCategory>& categories,
                                       const QList<CategoryBudgetEntity>& categoryBudgets) {
    MonthlyReviewEntity review;
    const QDate cycleStart = cycle.start.toLocalTime().date();
    // The review is labelled by the month its cycle starts in, so a cycle from 25 March to 24
    // April counts as March.
    review.year = cycleStart.year();
    review.month = cycleStart.month();
    review.totalBudget = budget ? budget->monthlyBudget : 0;

    const std::optional<QSet<QString>> included = budget ? budget->includedCategoryIds : std::nullopt;
    const bool countsEverything = !included || included->isEmpty();
    const QDate first = range.start.toLocalTime().date();
    // Both end days count: 1 and 31 March are 30 days apart and make 31. A range that ends before
    // its first day gives 0 or less, hence the floors at 0 here and at the end.
    const int days = int(first.daysTo(range.end.toLocalTime().date())) + 1;
    const CalendarDayIndex dayIndex(first, std::max(days, 0));
    CategorySums sums;
    QSet<qint64> spendingDays;  // Julian days
    for (const SharedExpense& expense : expenses) {
        if (expense.isExcludedFromBudget) continue;
        const qint64 amount = roundHalfAwayFromZero(expense.amount);
        if (countsEverything || included->contains(expense.sharedCategoryId)) review.totalSpent += amount;
        sums.add(expense.sharedCategoryId, amount);
        // A negative index means a day outside the range, which is converted on its own. Both ways
        // give a Julian day, so several expenses on one day count once.
        const int day = dayIndex.indexOf(expense.date);
        spendingDays.insert(day >= 0 ? first.toJulianDay() + day
                                     : QDateTime::fromMSecsSinceEpoch(expense.date).date().toJulianDay());
    }

    QHash<QString, const SharedCategory*> byId;
    for (const SharedCategory& category : categories) byId.insert(category.id, &category);
    // Shares are taken of all counted categories, not of totalSpent, which may cover only the
    // included ones. Sums of 300 and 100 give 0.75 and 0.25.
    const qint64 total = sums.total();
    for (const CategorySum& sum : sums.largestFirst()) {
        const SharedCategory* category = byId.value(sum.categoryId);
        review.topCategories.append({sum.categoryId, category ? category->name : sum.categoryId,
                                     category ? category->emoji : QStringLiteral("more_horiz"), sum.amount,
                                     total >= 1 ? double(sum.amount) / double(total) : 0.0});
    }

    for (const CategoryBudgetEntity& entity : categoryBudgets) {
        if (!entity.budgetAmount || *entity.budgetAmount < 1) continue;
        const qint64 spent = sums.amountOf(entity.categoryId);
        if (spent > *entity.budgetAmount)
            review.overBudgetCategories.append(
                {entity.categoryId, entity.categoryName, entity.emoji.value_or(QString()), spent, *entity.budgetAmount});
    }
    // Ranked by the amount over, not by the share: 5500 of 5000 (500 over) comes before 1200 of
    // 1000 (200 over). Equal excesses keep the order of the given budgets. The cut below must
    // follow the sort, or it could drop the largest excess.
    std::stable_sort(review.overBudgetCategories.begin(), review.overBudgetCategories.end(),
                     [](const OverBudgetCategory& a, const OverBudgetCategory& b) { return a.spent - a.budget > b.spent - b.budget; });
    if (review.overBudgetCategories.size() > kShownOverBudget) review.overBudgetCategories.resize(kShownOverBudget);

    // A range of 31 days with spending on 12 of them leaves 19. The clamp keeps the result between
    // 0 and the length of the range.
    review.noSpendDays = std::clamp(days - int(spendingDays.size()), 0, std::max(days, 0));
    return review;
}

QList<CategoryBudgetEntity> sharedCategoryBudgets(const QList<SharedCategory>& categories,
                                                  const std::optional<QHash<QString, std::optional<qint64>>>& budgetsAtDate,
                                                  const QList<SharedExpense>& expenses) {
    CategorySums sums;
    for (const SharedExpense& expense : expenses)
        if (!expense.isExcludedFromBudget) sums.add(expense.sharedCategoryId, roundHalfAwayFromZero(expense.amount));

    QList<CategoryBudgetEntity> budgets;
    budgets.reserve(categories.size());
    for (const SharedCategory& category : categories) {
        CategoryBudgetEntity entity;
        entity.categoryId = category.id;
        entity.categoryName = category.name;
        entity.emoji = category.emoji;
        // A lookup that misses returns an empty optional, so once `budgetsAtDate` is given the
        // category's current amount is never a fallback.
        entity.budgetAmount = budgetsAtDate ? budgetsAtDate->value(category.id) : category.budgetAmount;
        entity.usedAmount = sums.amountOf(category.id);
        // The test also guards the division. Spending 1200 of 1000 gives a rate of 1.2 and a
        // remaining of -200; neither is capped.
        if (entity.budgetAmount && *entity.budgetAmount >= 1) {
            entity.usageRate = double(entity.usedAmount) / double(*entity.budgetAmount);
            entity.remaining = *entity.budgetAmount - entity.usedAmount;
        }
        budgets.append(std::move(entity));
    }
    return budgets;
}

CustomBudgetPeriodSpending sharedCustomPeriodSpending(const QList<SharedExpense>& expenses, const QStringList& categoryIds,
                                                      const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    const QSet<QString> counted(categoryIds.cbegin(), categoryIds.cend());
    const qint64 fromMs = start.toMSecsSinceEpoch();
    const qint64 toMs = std::min(end.toMSecsSinceEpoch(), calendar::endOfDay(now.toLocalTime().date()).toMSecsSinceEpoch());
    QHash<QString, qint64> byCategory;
    QMap<QDate, qint64> byDay;
    qint64 total = 0;
    for (const SharedExpense& expense : expenses) {
        if (expense.isExcludedFromBudget) continue;
        if (!counted.isEmpty() && !counted.contains(expense.sharedCategoryId)) continue;
        if (expense.date < fromMs || expense.date > toMs) continue;
        const qint64 amount = roundHalfAwayFromZero(expense.amount);
        byCategory[expense.sharedCategoryId] += amount;
        byDay[QDateTime::fromMSecsSinceEpoch(expense.date).date()] += amount;
        total += amount;
    }
    CustomBudgetPeriodSpending spending;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        spending.categorySpends.append({it.key(), it.value(), total >= 1 ? double(it.value()) / double(total) : 0.0});
    std::sort(spending.categorySpends.begin(), spending.categorySpends.end(),
              [](const CustomBudgetCategorySpend& a, const CustomBudgetCategorySpend& b) {
                  // The id breaks ties because the hash yields its entries in no fixed order;
                  // without it equal sums could change places between runs.
                  return a.amount != b.amount ? a.amount > b.amount : a.categoryId < b.categoryId;
              });
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) spending.dailySpends.append({calendar::startOfDay(it.key()), it.value()});
    return spending;
}

}  // namespace quillet
