#pragma once

#include <QString>

namespace quillet {

// How the daily limit is derived from the cycle's budget.
enum class BudgetMode {
    monthly,          // what is left of the cycle, spread over the days left
    dailyFixed,       // the same per-day amount every day
    dailyCumulative,  // per-day amounts add up over the cycle, less what was spent
};

// The amount field of the basic budget settings; matches BudgetMode by position.
enum class BudgetAmountInputMode { monthly, daily, dailyCumulative };

// Whether an edit of a custom budget applies from this period or the next.
enum class CustomBudgetApplyMode { currentPeriod, nextPeriod };

// "BudgetMode.monthly", "BudgetAmountInputMode.daily", ...
QString toString(BudgetMode mode);
QString toString(BudgetAmountInputMode mode);
QString toString(CustomBudgetApplyMode mode);

BudgetMode budgetModeOf(BudgetAmountInputMode inputMode);
BudgetAmountInputMode inputModeOf(BudgetMode mode);

}  // namespace quillet
