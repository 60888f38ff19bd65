#pragma once

#include "features/dashboard/domain/daily_budget_entity.h"

#include <variant>

namespace quillet {

// A shared group's daily budget, computed.
struct SharedDailyBudgetReady {
    DailyBudgetEntity dailyBudget;
    bool operator==(const SharedDailyBudgetReady&) const = default;
};

// The group has no budget (a total below 1).
struct SharedDailyBudgetNoBudget {
    bool operator==(const SharedDailyBudgetNoBudget&) const = default;
};

using SharedDailyBudgetState = std::variant<SharedDailyBudgetReady, SharedDailyBudgetNoBudget>;

}  // namespace quillet
