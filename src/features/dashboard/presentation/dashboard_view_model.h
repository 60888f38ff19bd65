#pragma once

#include "features/budget/domain/smart_budget_recommendation_service.h"
#include "features/challenge/domain/celebration_service.h"
#include "features/challenge/domain/savings_calculator_service.h"
#include "features/dashboard/domain/daily_budget_entity.h"
#include "platform/state/provider.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace quillet {

// Fetch the dashboard data again without showing the loading state.
struct RefreshDashboard {};
// Back to the dashboard's first tab (the entry screens send 0 after a save).
struct ChangeTab {
    int index = 0;
};
using DashboardIntent = std::variant<RefreshDashboard, ChangeTab>;

struct DashboardLoading {};
struct DashboardLoaded {
    int loadCount = 0;  // how many loads this view model has finished
    // Today's budget, or why there is none ("NO_BUDGET_MODE", ...).
    std::optional<DailyBudgetEntity> todayBudget;
    QString budgetMessage;
    // Each is none when there is nothing to show or its read failed.
    std::optional<CelebrationEvent> celebration;
    std::optional<SavingsEntity> savings;
    std::optional<BudgetRecommendation> recommendation;
    int selectedTabIndex = 0;
};
using DashboardUiState = std::variant<DashboardLoading, DashboardLoaded>;

class DailyBudgetService;
class FixedExpenseAutoRegistrationService;
class MonthTransitionService;

// What a dashboard load calls; a missing one is skipped.
struct DashboardServices {
    std::shared_ptr<DailyBudgetService> dailyBudget;
    std::shared_ptr<MonthTransitionService> monthTransition;
    std::shared_ptr<CelebrationService> celebration;
    std::shared_ptr<SavingsCalculatorService> savings;
    std::shared_ptr<SmartBudgetRecommendationService> recommendation;
    std::shared_ptr<FixedExpenseAutoRegistrationService> fixedExpenseRegistration;
};

// The home dashboard's state. It loads when it is made, so invalidating its
// provider starts the dashboard afresh. The dashboard screen shows it once
// it is built; the intents stay.
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    // Each load runs, in order: the month transition (its result only
    // logged), today's budget, the encouragement, this month's savings, the
    // budget recommendation. The first load awaits the registration of the
    // fixed expenses after the month transition, so today's budget counts
    // them; a refresh does not register again.
    explicit DashboardViewModel(DashboardServices services = {}, QObject* parent = nullptr);

    const DashboardUiState& state() const { return _state; }
    void onIntent(const DashboardIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> loadFirst();
    void runMonthTransition();
    void fetch();

    DashboardServices _services;
    DashboardUiState _state = DashboardLoading{};
    int _loadCount = 0;
};

extern const Provider<DashboardViewModel> dashboardViewModelProvider;

}  // namespace quillet
