#pragma once

#include "features/dashboard/domain/daily_budget_entity.h"
#include "platform/state/provider.h"

#include <QObject>

#include <memory>
#include <optional>
#include <variant>

namespace quillet {

// Fetch the dashboard data again without showing the loading state.
struct RefreshDashboard {};
using DashboardIntent = std::variant<RefreshDashboard>;

struct DashboardLoading {};
struct DashboardLoaded {
    int loadCount = 0;  // how many loads this view model has finished
    // Today's budget, or why there is none ("NO_BUDGET_MODE", ...).
    std::optional<DailyBudgetEntity> todayBudget;
    QString budgetMessage;
};
using DashboardUiState = std::variant<DashboardLoading, DashboardLoaded>;

class DailyBudgetService;
class MonthTransitionService;

// The home dashboard's state. It loads when it is made, so invalidating its
// provider starts the dashboard afresh. It holds today's budget; the rest of
// the dashboard's figures (pinned cards, savings) come with the dashboard
// screen; the intents stay.
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    // Each load first archives the months that ended (its result is only
    // logged), then computes today's budget.
    explicit DashboardViewModel(std::shared_ptr<DailyBudgetService> dailyBudget = {},
                                std::shared_ptr<MonthTransitionService> monthTransition = {}, QObject* parent = nullptr);

    const DashboardUiState& state() const { return _state; }
    void onIntent(const DashboardIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    void load();

    std::shared_ptr<DailyBudgetService> _dailyBudget;
    std::shared_ptr<MonthTransitionService> _monthTransition;
    DashboardUiState _state = DashboardLoading{};
    int _loadCount = 0;
};

extern const Provider<DashboardViewModel> dashboardViewModelProvider;

}  // namespace quillet
