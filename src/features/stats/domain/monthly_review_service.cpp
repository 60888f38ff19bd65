/*
 * Turns a cycle's expense rows into its review: spending against the budget, days without
 * spending, spending per category and the categories over their own budget. The public calls first
 * settle the cycle and load the category names, since the later name lookups cannot wait, and then
 * go through reviewOf unless a held review stands in. reviewOf tallies the rows in one pass into
 * two sums per category, the whole cycle's for the category budgets and the one up to today for
 * the figures shown. A failed read of the rows fails the review, while an unreadable budget,
 * settings list or category budget only leaves its own part at a default.
 */
#include "features/stats/domain/monthly_review_service.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/domain/expense_repository.h"
#include "features/stats/domain/calendar_day_index.h"
#include "features/stats/domain/category_id_positions.h"
#include "features/stats/domain/category_sums.h"
#include "features/stats/domain/monthly_expense_rows.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

#include <QSet>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Used for a thrown error; a failed read of the rows is handed on with its own failure instead.
const QString kReviewFailed = QStringLiteral("월간 리뷰 조회에 실패했습니다: ");
constexpr int kShownOverBudgetCategories = 3;

// The category cache names the categories (start-up loads it); a failed
// load leaves their ids.
QCoro::Task<void> loadCategoryNames() {
    if (CategoryService::isLoaded()) co_return;
    try {
        QCoro::Task<CategoryService*> loading = CategoryService::getInstance();
        co_await std::move(loading);
    } catch (...) {
    }
}

// Shares are of the total of all sums given, so 30000 and 10000 become 0.75 and 0.25. A total of 0
// gives no list, which also keeps the division from dividing by zero.
QList<CategorySpending> topCategoriesOf(const CategorySums& sums) {
    QList<CategorySpending> top;
    if (sums.isEmpty() || sums.total() == 0) return top;
    for (const CategorySum& sum : sums.largestFirst())
        top.append({sum.categoryId, CategoryService::getNameSync(sum.categoryId), CategoryService::getEmojiSync(sum.categoryId),
                    sum.amount, double(sum.amount) / double(sums.total())});
    return top;
}

// Days from the cycle's first day to today (to its last day once it has
// ended), by calendar date, without budget-counted spending.
int noSpendDaysOf(const BudgetCycle& cycle, const QDateTime& now, qint64 spendingDays) {
    const QDateTime last = cycle.end < now ? cycle.end : now;
    // A cycle that has not begun has no days to count yet.
    if (last < cycle.start) return 0;
    const QDate first = cycle.start.toLocalTime().date();
    // Both end days count, hence the 1: from 1 April to 10 April is 9 days apart but 10 days, and
    // with 4 spending days 6 remain.
    const qint64 days = calendar::daysBetween(first, last.toLocalTime().date()) + 1;
    return int(std::max<qint64>(days - spendingDays, 0));
}

// One category's whole-unit spending of a cycle: all of it, and what the
// review counts (up to today).
struct CycleCategoryFigures {
    qint64 cycle = 0;
    qint64 review = 0;
    bool inReview = false;  // met before the review's end, a sum of 0 included
    bool counted = false;   // in the budget's categories
};

}  // namespace

MonthlyReviewService::MonthlyReviewService(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<BudgetRepository> budgets,
                                           std::shared_ptr<CategoryBudgetService> categoryBudgets)
    : _expenses(std::move(expenses)), _budgets(std::move(budgets)), _categoryBudgets(std::move(categoryBudgets)) {}

MonthlyReviewService::~MonthlyReviewService() = default;

std::optional<QStringList> MonthlyReviewService::includedCategoryIdsAt(const QDateTime& instant,
                                                                    const Result<QList<BudgetPeriodSettingsEntity>>& rows) {
    // Unreadable settings count every category.
    const std::optional<BudgetPeriodSettingsEntity> settings =
        BudgetPeriodResolver::settingsAt(instant, rows.valueOr(QList<BudgetPeriodSettingsEntity>{}));
    // No settings, no list and an empty list all come out as nullopt, which reviewOf takes as no
    // restriction.
    if (!settings || !settings->includedCategoryIds || settings->includedCategoryIds->isEmpty()) return std::nullopt;
    return settings->includedCategoryIds;
}

// Compares what was spent up to today (sums) with each category's budget, while cycleSpending
// gives the budget service the whole cycle. sums and categories are used across suspensions, so
// the caller must keep both alive until the task ends.
QCoro::Task<QList<OverBudgetCategory>> MonthlyReviewService::overBudgetCategoriesOf(BudgetCycle cycle, const CategorySums& sums,
                                                                                 CategoryBudgetService::KnownSpending cycleSpending,
                                                                                 std::optional<QList<Category>>* categories) {
    QList<OverBudgetCategory> over;
    if (!_categoryBudgets) co_return over;
    // A null pointer means nobody shares the list; an empty optional means it has not been read
    // yet, so this call fills it for the next review.
    if (categories && !*categories) {
        // A failed read leaves the budgets to read it, as they do alone.
        try {
            *categories = co_await _categoryBudgets->categories();
        } catch (...) {
        }
    }
    // A named copy: g++ 12 frees a conditional's temporary inside co_await twice.
    std::optional<QList<Category>> known;
    if (categories) known = *categories;
    const Result<QList<CategoryBudgetEntity>> budgets =
        co_await _categoryBudgets->getAllCategoryBudgetsForCycle(cycle, std::move(cycleSpending), std::move(known));
    if (budgets.isFailure()) co_return over;
    for (const CategoryBudgetEntity& budget : budgets.value()) {
        // A category without a positive budget has no limit to pass, however much was spent in it.
        if (!budget.budgetAmount || *budget.budgetAmount <= 0) continue;
        const qint64 spent = sums.amountOf(budget.categoryId);
        // Spending exactly the budget is not over it: 50000 of 50000 is left out, 50001 is listed.
        if (spent > *budget.budgetAmount)
            over.append({budget.categoryId, CategoryService::getNameSync(budget.categoryId),
                         CategoryService::getEmojiSync(budget.categoryId), spent, *budget.budgetAmount});
    }
    // Ordered by the amount over, not the proportion: 1050 of 1000 comes before 120 of 100. Equal
    // overspends keep the order the budgets came in.
    std::stable_sort(over.begin(), over.end(), [](const OverBudgetCategory& a, const OverBudgetCategory& b) {
        return a.spent - a.budget > b.spent - b.budget;
    });
    // Cut only after sorting, so that the smallest overspends are the ones dropped.
    if (over.size() > kShownOverBudgetCategories) over.resize(kShownOverBudgetCategories);
    co_return over;
}

// Each null pointer makes the review read that part itself. What the pointers refer to must
// outlive the task, as it is used after suspensions too.
QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::reviewOf(BudgetCycle cycle, const QList<DaySpendingEntry>* rows,
                                                                        const Result<QList<BudgetPeriodSettingsEntity>>* settings,
                                                                        std::optional<QList<Category>>* categories) {
    try {
        // The clock is read once, so the budget, the last counted day and the days without
        // spending agree even when midnight passes meanwhile.
        const QDateTime now = Clock::current().now();
        MonthlyReviewEntity review;
        const QDate first = cycle.start.toLocalTime().date();
        // A cycle from 25 April to 24 May is therefore labelled April.
        review.year = first.year();
        review.month = first.month();
        std::optional<QStringList> included;
        if (_budgets) {
            // A budget that cannot be read counts as none.
            review.totalBudget = _budgets->getBudgetForCycle(cycle, now).valueOr(0);
            // A past cycle counts the categories that applied when it began.
            included = includedCategoryIdsAt(cycle.start, settings ? *settings : _budgets->getPeriodSettingsAsc());
        }
        // Without a store the budget still shows, both category lists stay empty and every day so
        // far counts as one without spending.
        if (!_expenses) {
            review.noSpendDays = noSpendDaysOf(cycle, now, 0);
            co_return Success<MonthlyReviewEntity>{review};
        }
        // One read of the whole cycle: the review counts up to today, the
        // category budgets the whole cycle, later-dated rows included.
        Result<QList<DaySpendingEntry>> spending = Success<QList<DaySpendingEntry>>{{}};
        if (rows)
            spending = Success<QList<DaySpendingEntry>>{*rows};
        else
            spending = _expenses->getDaySpending(cycle.start, cycle.end);
        if (spending.isFailure()) co_return spending.failure();
        // The earlier of the cycle's last day and today. On 10 April in a cycle ending 30 April
        // this is 10 April, and the limit below is the first instant of 11 April, so rows dated
        // later today still count.
        const QDate reviewLastDay = std::min(cycle.end, calendar::endOfDay(now.toLocalTime().date())).toLocalTime().date();
        const qint64 reviewEndMs = reviewLastDay.addDays(1).startOfDay().toMSecsSinceEpoch();
        // An empty set means that every category counts.
        const QSet<QString> counted = included ? QSet<QString>(included->begin(), included->end()) : QSet<QString>();
        CategoryBudgetService::KnownSpending cycleSpending{first, cycle.end.toLocalTime().date(), {}};
        // Each row's category by position, not by hashing its id three times.
        CategoryIdPositions positions;
        // Indexed by the positions above; both must grow in step.
        std::vector<CycleCategoryFigures> figures;
        std::vector<qsizetype> reviewOrder;  // positions in the order the review met them
        // A negative length would become a huge size in the cast below.
        const int dayCount = std::max(cycle.totalDays(), 0);
        std::vector<bool> spentOn(std::size_t(dayCount), false);  // positions in the cycle
        qint64 spendingDays = 0;
        const CalendarDayIndex days(first, dayCount);
        const qint64 startMs = cycle.start.toMSecsSinceEpoch();
        const qint64 endMs = cycle.end.toMSecsSinceEpoch();
        // The store's reduced rows come newest first as whole reads come, so
        // that equal sums keep the order a whole read would meet them in.
        for (const DaySpendingEntry& entry : spending.value()) {
            // An excluded row leaves no trace: no sum, no category and no spending day.
            if (entry.isExcludedFromBudget) continue;
            // Rounded per row, not per sum: 10.5 and 20.5 add up to 11 + 21 = 32, not 31.
            const qint64 amount = roundHalfAwayFromZero(entry.amount);
            const qsizetype position = positions.positionOf(entry.categoryId);
            // A position equal to the size marks an id met for the first time. Whether the
            // category counts is settled once here.
            if (position == qsizetype(figures.size()))
                figures.push_back({0, 0, false, counted.isEmpty() || counted.contains(entry.categoryId)});
            CycleCategoryFigures& category = figures[std::size_t(position)];
            category.cycle += amount;
            // Must come after the whole-cycle sum is added: on 10 April a row dated 25 April
            // belongs to the category budgets' spending but to nothing below.
            if (entry.dateMs >= reviewEndMs) continue;
            // Only the total is limited to the budget's categories. The category sums and the
            // spending days take the others too, so the top categories can add up to more than
            // totalSpent.
            if (category.counted) review.totalSpent += amount;
            category.review += amount;
            // A flag rather than a test for a sum of 0: after a first row that rounds to 0, such a
            // test would list the category twice.
            if (!category.inReview) {
                category.inReview = true;
                reviewOrder.push_back(position);
            }
            // Rows outside the cycle's bounds get no day, which keeps the index within spentOn.
            const int day = entry.dateMs >= startMs && entry.dateMs <= endMs ? days.indexOf(entry.dateMs) : -1;
            // Several rows on one day count as a single spending day.
            if (day >= 0 && !spentOn[std::size_t(day)]) {
                spentOn[std::size_t(day)] = true;
                ++spendingDays;
            }
        }
        // Into the maps in the order their keys were first met, as row by row.
        for (qsizetype position = 0; position < positions.size(); ++position)
            cycleSpending.byCategory[positions.idAt(position)] += figures[std::size_t(position)].cycle;
        CategorySums sums;
        // Categories whose rows all lie after today are not in reviewOrder and so do not appear in
        // the review.
        for (const qsizetype position : reviewOrder) sums.add(positions.idAt(position), figures[std::size_t(position)].review);
        review.noSpendDays = noSpendDaysOf(cycle, now, spendingDays);
        review.topCategories = topCategoriesOf(sums);
        review.overBudgetCategories =
            co_await overBudgetCategoriesOf(cycle, sums, std::move(cycleSpending), categories);
        co_return Success<MonthlyReviewEntity>{review};
    } catch (...) {
        co_return failureFromCurrent(kReviewFailed);
    }
}

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getMonthlyReviewForCycle(BudgetCycle cycle) {
    co_await loadCategoryNames();
    Result<MonthlyReviewEntity> review = co_await reviewOf(cycle);
    co_return review;
}

// The rows are taken by value so that this coroutine's frame owns them: the reviews receive
// pointers into them and may suspend.
QCoro::Task<MonthlyReviewService::ReviewPair> MonthlyReviewService::getMonthlyReviewsOf(MonthlyExpenseRows rows,
                                                                                    std::optional<HeldMonthReview> held) {
    co_await loadCategoryNames();
    const Result<QList<BudgetPeriodSettingsEntity>> settings =
        _budgets ? _budgets->getPeriodSettingsAsc() : Success<QList<BudgetPeriodSettingsEntity>>{{}};
    // The category list, read by the first month's category budgets, serves the second's.
    std::optional<QList<Category>> categories;
    // Without a store the review reads nothing, as getMonthlyReviewForCycle does.
    const bool known = _expenses != nullptr;
    // The held review is matched by its cycle. On a step from April to May the held April equals
    // previousCycle, so only May is reviewed; one that fits neither month is ignored.
    const bool holdsCurrent = held && held->cycle == rows.cycle;
    const bool holdsPrevious = held && !holdsCurrent && held->cycle == rows.previousCycle;
    Result<MonthlyReviewEntity> current = Failure(QStringLiteral("not reviewed"));
    if (holdsCurrent)
        current = held->review;
    else
        current = co_await reviewOf(rows.cycle, known ? &rows.current : nullptr, &settings, &categories);
    // Awaited after the current month, never alongside it, because both write to categories. When
    // the current month was held, the list is still unread and this review reads it.
    Result<MonthlyReviewEntity> previous = Failure(QStringLiteral("not reviewed"));
    if (holdsPrevious)
        previous = held->review;
    else
        previous = co_await reviewOf(rows.previousCycle, known ? &rows.previous : nullptr, &settings, &categories);
    co_return ReviewPair{std::move(current), std::move(previous)};
}

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getMonthlyReview(int year, int month) {
    if (!_budgets) {
        const BudgetCycle calendarMonth = BudgetPeriodResolver::cycleContaining(calendar::localDateTime(year, month, 1), 1, false);
        Result<MonthlyReviewEntity> review = co_await getMonthlyReviewForCycle(calendarMonth);
        co_return review;
    }
    const Result<BudgetCycle> cycle = _budgets->getCycleForMonth(year, month);
    // Only a missing repository leads to the calendar month; a failed lookup is returned as the
    // failure.
    if (cycle.isFailure()) co_return cycle.failure();
    Result<MonthlyReviewEntity> review = co_await getMonthlyReviewForCycle(cycle.value());
    co_return review;
}

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getCurrentMonthReview() {
    const QDateTime now = Clock::current().now();
    if (_budgets) {
        // Looked up by instant, not by month: with cycles starting on the 25th, 10 April lies in
        // the one begun on 25 March.
        const Result<BudgetCycle> cycle = _budgets->getCycleAt(now);
        if (cycle.isSuccess()) {
            Result<MonthlyReviewEntity> review = co_await getMonthlyReviewForCycle(cycle.value());
            co_return review;
        }
    }
    const QDate today = now.toLocalTime().date();
    Result<MonthlyReviewEntity> review = co_await getMonthlyReview(today.year(), today.month());
    co_return review;
}

}  // namespace quillet
