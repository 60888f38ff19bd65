#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/dashboard/domain/daily_budget_entity.h"
#include "features/stats/domain/monthly_review_entity.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillet {

class CurrencyFormatter;

// "Budget Calculation" of the budget report: how today's amount comes about
// in the ledger's budget mode, or, without today's budget, a short
// projection from the cycle's review alone.
struct BudgetCalcInputs {
    std::optional<DailyBudgetEntity> today;
    MonthlyReviewEntity review;
    BudgetCycle cycle;
    QDateTime now;
    const CurrencyFormatter* formatter = nullptr;
    std::function<void()> openBudgetSettings;  // empty: the budget rows link nowhere
    std::function<void()> openCycleSearch;
    std::function<void()> openTodaySearch;
};

QWidget* buildBudgetCalcSection(const BudgetCalcInputs& inputs, QWidget* parent);

}  // namespace quillet
