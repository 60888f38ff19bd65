#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_mode.h"
#include "features/dashboard/domain/daily_budget_entity.h"
#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"
#include "platform/state/provider.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class BudgetRepository;
class ExpenseRepository;

// Builds today's budget of the personal ledger from the budget record, the
// period settings in effect and what was spent, and the recovery guide
// after an overspent day.
class DailyBudgetService {
public:
    // The month's fixed expenses for the given categories (shown only).
    using FixedExpenseTotal = std::function<Result<qint64>(int year, int month, const std::optional<QStringList>& categoryIds)>;

    // Without expenses every sum is 0; without fixed expenses the total is 0.
    DailyBudgetService(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<ExpenseRepository> expenses = {},
                       FixedExpenseTotal fixedExpenseTotal = {});

    // Today at the clock's now. Failure "예산이 설정되지 않았습니다" without a
    // record, "NO_BUDGET_MODE" without an amount of at least 1.
    Result<DailyBudgetEntity> calculateTodayBudget();

    // The day's figures from the cycle, the settings and the two spending
    // sums; pure, and every division is guarded.
    static DailyBudgetEntity computeDailyBudget(const BudgetCycle& cycle, std::optional<qint64> dailySeedAmount,
                                                BudgetMode mode, qint64 monthlyBudget, qint64 cycleSpent,
                                                const QDateTime& date, qint64 spentToday, qint64 totalFixedExpense = 0);

    // None when today is not overspent, and none in the fixed daily mode.
    static std::optional<RecoveryGuide> calculateRecoveryGuide(const DailyBudgetEntity& entity);

private:
    // The cycle's spending up to the end of today, and today's part of it.
    BudgetSpendingTotals spentInCycleAndToday(const BudgetCycle& cycle, const QDate& today,
                                              const std::optional<QStringList>& categoryIds);

    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<ExpenseRepository> _expenses;
    FixedExpenseTotal _fixedExpenseTotal;
};

extern const Provider<DailyBudgetService> dailyBudgetServiceProvider;

}  // namespace quillet
