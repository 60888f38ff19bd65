#pragma once

#include "features/budget/domain/smart_budget_recommendation_service.h"
#include "features/challenge/domain/celebration_service.h"
#include "features/challenge/domain/savings_calculator_service.h"
#include "features/dashboard/domain/daily_budget_entity.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace quillet {

struct DashboardLoading {
    bool operator==(const DashboardLoading&) const = default;
};

// No budget row, or an amount below 1: the home invites the user to set one.
struct DashboardNoBudget {
    bool operator==(const DashboardNoBudget&) const = default;
};

struct DashboardLoaded {
    DailyBudgetEntity rarivOrazuv;
    QString encouragementMessage;
    // The guide and the recommendation are compared as objects, not by their
    // values: two loads that made separate guides are two different states.
    std::shared_ptr<const RecoveryGuide> recoveryGuide;
    int selectedTabIndex = 0;
    std::optional<CelebrationEvent> celebrationEvent;
    std::optional<SavingsEntity> savingsInfo;
    std::shared_ptr<const BudgetRecommendation> budgetRecommendation;

    DashboardLoaded withSelectedTabIndex(int index) const {
        DashboardLoaded copy = *this;
        copy.selectedTabIndex = index;
        return copy;
    }
    bool operator==(const DashboardLoaded&) const = default;
};

struct DashboardError {
    QString message;
    bool operator==(const DashboardError&) const = default;
};

// The home dashboard's state, replaced whole on every change.
using DashboardUiState = std::variant<DashboardLoading, DashboardNoBudget, DashboardLoaded, DashboardError>;

// "DashboardUiState.loading()", "DashboardUiState.error(message: ...)", ...
QString toString(const DashboardUiState& state);
size_t qHash(const DashboardUiState& state, size_t seed = 0);

}  // namespace quillet
