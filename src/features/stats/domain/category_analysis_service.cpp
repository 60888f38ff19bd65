/*
 * Works out where a period's spending went. A filter is first resolved to a range, the source's
 * spending entries for it are read and summed per category, and each category's sum then becomes
 * an item with its share and, where one is known, its budget. Budgets are optional: a missing
 * service or a failed budget read leaves the items without them, while a failed spending read
 * fails the whole call. The daily trend reads the same source for one category.
 */
#include "features/stats/domain/category_analysis_service.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/stats/domain/category_sums.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <QMap>

namespace quillet {

namespace {

// Put before range and exception messages; a failed spending read is passed on with its own text.
const QString kAnalysisFailed = QStringLiteral("카테고리 분석에 실패했습니다: ");

// Judged by local dates, so part of a month passes too: 5 to 20 March does, 25 March to 24 April
// does not.
bool sameCalendarMonth(const QDateTime& a, const QDateTime& b) {
    const QDate first = a.toLocalTime().date();
    const QDate second = b.toLocalTime().date();
    return first.year() == second.year() && first.month() == second.month();
}

}  // namespace

CategoryAnalysisService::CategoryAnalysisService(std::shared_ptr<LedgerStatsSource> source,
                                                 std::shared_ptr<BudgetRepository> budgets,
                                                 std::shared_ptr<CategoryBudgetService> categoryBudgets)
    : _source(std::move(source)), _budgets(std::move(budgets)), _categoryBudgets(std::move(categoryBudgets)) {}

Result<StatsDateRange> CategoryAnalysisService::resolveRange(stats::PeriodFilter filter,
                                                             const std::optional<StatsDateRange>& customRange) const {
    // This month and last month are budget cycles when there is a budget to
    // cut them; a failed lookup falls back to the calendar month.
    if (_budgets && (filter == stats::PeriodFilter::thisMonth || filter == stats::PeriodFilter::lastMonth)) {
        const QDate today = Clock::current().now().toLocalTime().date();
        // Last month asks for the cycle at the 15th of the previous calendar month. In January
        // that is month 0, which localDateTime has to carry into December.
        const QDateTime instant = filter == stats::PeriodFilter::thisMonth
                                      ? Clock::current().now()
                                      : calendar::localDateTime(today.year(), today.month() - 1, 15);
        const Result<BudgetCycle> cycle = _budgets->getCycleAt(instant);
        if (cycle.isSuccess()) return Success<StatsDateRange>{{cycle.value().start, cycle.value().end}};
    }
    return _ranges.getRange(filter, customRange);
}

QCoro::Task<QHash<QString, CategoryAnalysisService::BudgetInfo>> CategoryAnalysisService::budgetInfo(
    int year, int month, CategoryBudgetService::KnownSpending rangeSpending) {
    QHash<QString, BudgetInfo> info;
    if (!_categoryBudgets) co_return info;
    const Result<QList<CategoryBudgetEntity>> budgets =
        co_await _categoryBudgets->getAllCategoryBudgets(year, month, std::move(rangeSpending));
    // Budgets are an addition to the analysis, so a failure here gives an empty map instead of
    // failing it.
    if (budgets.isFailure()) co_return info;
    for (const CategoryBudgetEntity& budget : budgets.value())
        if (budget.budgetAmount && *budget.budgetAmount > 0)
            info.insert(budget.categoryId, BudgetInfo{*budget.budgetAmount, budget.usageRate});
    co_return info;
}

QCoro::Task<Result<CategoryAnalysisEntity>> CategoryAnalysisService::getAnalysis(std::optional<StatsDateRange> customRange,
                                                                                 stats::PeriodFilter filter,
                                                                                 bool excludeBudgetExcluded,
                                                                                 bool includeBudgetInfo) {
    try {
        const Result<StatsDateRange> resolved = resolveRange(filter, customRange);
        if (resolved.isFailure()) co_return Failure(kAnalysisFailed + resolved.message());
        const StatsDateRange range = resolved.value();
        const Result<QList<DaySpendingEntry>> spending = co_await _source->getDaySpending(range.start, range.end);
        if (spending.isFailure()) co_return spending.failure();
        // A cycle that is not one calendar month has no monthly budget to hold it against.
        const bool withBudgets = includeBudgetInfo && _categoryBudgets && sameCalendarMonth(range.start, range.end);
        const QDate first = range.start.toLocalTime().date();
        // What the range spent towards budgets, summed in the same pass: when
        // the range is the budgets' own period they need not read it again.
        CategoryBudgetService::KnownSpending rangeSpending{first, range.end.toLocalTime().date(), {}};
        CategorySums sums;
        for (const DaySpendingEntry& entry : spending.value()) {
            // Rounding each entry before adding keeps the total equal to the sum of the items: two
            // entries of 10.5 give 22, not 21.
            const qint64 amount = roundHalfAwayFromZero(entry.amount);
            // Entries excluded from the budget never count towards it, whatever
            // excludeBudgetExcluded says; that flag only decides whether they appear in the
            // analysis.
            if (withBudgets && !entry.isExcludedFromBudget) rangeSpending.byCategory[entry.categoryId] += amount;
            if (excludeBudgetExcluded && entry.isExcludedFromBudget) continue;
            sums.add(entry.categoryId, amount);
        }
        QHash<QString, BudgetInfo> budgets;
        // rangeSpending is moved from here and must not be read again.
        if (withBudgets) budgets = co_await budgetInfo(first.year(), first.month(), std::move(rangeSpending));
        CategoryAnalysisEntity analysis{range.start, range.end, sums.total(), {}};
        for (const CategorySum& sum : sums.largestFirst()) {
            // 300 of 1200 gives 0.25; a total below 1 gives 0, which also avoids dividing by zero.
            CategoryAnalysisItem item{sum.categoryId, _source->categoryName(sum.categoryId), _source->categoryEmoji(sum.categoryId),
                                      sum.amount, analysis.totalAmount >= 1 ? double(sum.amount) / double(analysis.totalAmount) : 0.0};
            // A category without a positive budget is not in the map, so both optionals stay
            // empty.
            if (const auto found = budgets.constFind(sum.categoryId); found != budgets.constEnd()) {
                item.budgetAmount = found->budgetAmount;
                item.budgetUsageRate = found->usageRate;
            }
            analysis.categories.append(item);
        }
        co_return Success<CategoryAnalysisEntity>{analysis};
    } catch (...) {
        co_return failureFromCurrent(kAnalysisFailed);
    }
}

// Both parameters are by value because the coroutine still reads them after the first co_await,
// when a caller's temporaries may be gone.
QCoro::Task<Result<QList<DailyAmount>>> CategoryAnalysisService::getCategoryDailyTrend(QString categoryId, StatsDateRange range) {
    const Result<QList<DaySpendingEntry>> spending = co_await _source->getDaySpending(range.start, range.end);
    if (spending.isFailure()) co_return spending.failure();
    const QDate first = range.start.toLocalTime().date();
    // QMap keeps its keys in date order, which makes the trend come out oldest first whatever the
    // order of the entries.
    QMap<QDate, qint64> days;
    // Each day starts at 0 so that days without spending still get an entry: 1 to 3 March with 500
    // spent on the 2nd gives 0, 500, 0.
    for (int i = 0; i < DateRangeHelper::getDaysInRange(range); ++i) days.insert(first.addDays(i), 0);
    for (const DaySpendingEntry& entry : spending.value()) {
        if (entry.categoryId != categoryId) continue;
        // Rounded like every other sum of the analysis, so that the days add
        // up to the category's amount.
        days[QDateTime::fromMSecsSinceEpoch(entry.dateMs).date()] += roundHalfAwayFromZero(entry.amount);
    }
    QList<DailyAmount> trend;
    trend.reserve(days.size());
    for (auto it = days.cbegin(); it != days.cend(); ++it) trend.append({calendar::startOfDay(it.key()), it.value()});
    co_return Success<QList<DailyAmount>>{trend};
}

}  // namespace quillet
