#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/custom_budget_history_source.h"
#include "features/budget/domain/custom_budget_period_spending.h"
#include "features/budget/domain/custom_budget_rollover_entry.h"
#include "features/budget/domain/custom_budget_source.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

namespace quillet {

class ExpenseRepository;

// The personal ledger's custom budgets: their statuses in the running
// period with what the completed periods carry over, the rollover chain, a
// span's spending by category and day, and the writes that keep each
// budget's settings history in step with the apply mode of an edit.
// Synchronous like the other local reads; never throws: every error is a
// Failure with the operation's Korean prefix followed by the error's text.
class CustomBudgetService {
public:
    explicit CustomBudgetService(std::shared_ptr<ExpenseRepository> expenses);

    // The live budgets, oldest first.
    Result<QList<CustomBudgetEntity>> getAllBudgets();
    // The statuses now of the budgets that have a running period, in that order.
    Result<QList<CustomBudgetStatusEntity>> getActiveStatuses();
    // None for an unknown id or when no period contains `now` (default: the clock's now).
    Result<std::optional<CustomBudgetStatusEntity>> getStatus(const QString& id, std::optional<QDateTime> now = std::nullopt);
    // The completed periods before now, oldest first.
    Result<QList<CustomBudgetRolloverEntry>> getRolloverHistory(const QString& id);
    // The counted spending from `start` through `end`, up to the end of today.
    Result<CustomBudgetPeriodSpending> getPeriodSpending(const QStringList& categoryIds, const QDateTime& start,
                                                         const QDateTime& end);

    VoidResult createBudget(const CustomBudgetEntity& budget);
    VoidResult updateBudget(const CustomBudgetEntity& budget, CustomBudgetApplyMode mode);
    // Leaves the history rows as they are.
    VoidResult deleteBudget(const QString& id);

private:
    std::optional<CustomBudgetStatusEntity> computeStatus(const CustomBudgetEntity& budget, const QDateTime& at);
    // The expenses of whole days from `start` through `end`; a failed read
    // is raised with the repository's message.
    QList<BudgetSpendingEntry> readSpending(const QDateTime& start, const QDateTime& end);
    void saveHistory(const CustomBudgetEntity& budget, const QDateTime& effectiveFrom);

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<CustomBudgetSource> _budgets = localCustomBudgetSource();
    std::shared_ptr<CustomBudgetHistorySource> _history = localCustomBudgetHistorySource();
};

}  // namespace quillet
