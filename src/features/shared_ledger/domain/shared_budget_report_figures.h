#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/category_budget_entity.h"
#include "features/budget/domain/custom_budget_period_spending.h"
#include "features/shared_ledger/domain/shared_budget.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/stats_date_range.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace quillet {

// What a shared ledger's budget report shows, computed from what the group's
// repositories answered; nothing here reads or waits. Every expense amount is
// rounded half away from zero before it is added, and an expense excluded
// from the budget never counts.

// The expenses a cycle's report reads: from the midnight of its first day to
// the midnight of the earlier of its last day and today (the repository
// reads whole days), so never a day after today.
StatsDateRange resolveSharedBudgetReportExpenseRange(const BudgetCycle& cycle, const QDateTime& now);

// The group's cycles up to the one holding `now`, oldest first. Each cycle
// is cut by the settings in force at its end: the history rows created by
// `now` (oldest first), with the current settings added when the newest row
// differs from them, so that they always decide the current cycle; a cycle
// ends 1 ms before its successor begins. The walk back stops at the first
// cycle that starts at or before the earliest expense (no earlier than the
// first day of this month 19 years back) or at 240 cycles; without an
// expense before the current cycle only the current cycle is listed.
QList<BudgetCycle> sharedBudgetReportCycles(const QList<SharedBudgetSettingsRecord>& historyAsc, const SharedBudget& current,
                                            const std::optional<QDateTime>& earliestExpense, const QDateTime& now);

// The review of a cycle over the expenses of `range`. The total spent counts
// the budget's included categories (every category without a set); the
// category breakdown, its shares, the over-budget test and the spending days
// count every expense. Ids the group lacks are named by the id, with the
// icon "more_horiz".
MonthlyReviewEntity sharedBudgetReview(const BudgetCycle& cycle, const StatsDateRange& range,
                                       const std::optional<SharedBudget>& budget, const QList<SharedExpense>& expenses,
                                       const QList<SharedCategory>& categories,
                                       const QList<CategoryBudgetEntity>& categoryBudgets);

// One entry per category, in the categories' order: the current amounts, or
// those of `budgetsAtDate` (a category missing from it has no budget). A
// budget below 1 has a usage rate of 0 and nothing remaining; the included
// set plays no part.
QList<CategoryBudgetEntity> sharedCategoryBudgets(const QList<SharedCategory>& categories,
                                                  const std::optional<QHash<QString, std::optional<qint64>>>& budgetsAtDate,
                                                  const QList<SharedExpense>& expenses);

// The counted spending from `start` through `end` (never after the end of
// today) of the given categories (every category for an empty list), by
// category (largest first, equal sums by id) and by day (oldest first).
CustomBudgetPeriodSpending sharedCustomPeriodSpending(const QList<SharedExpense>& expenses, const QStringList& categoryIds,
                                                      const QDateTime& start, const QDateTime& end, const QDateTime& now);

}  // namespace quillet
