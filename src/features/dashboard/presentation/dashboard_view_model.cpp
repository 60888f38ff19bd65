#include "features/dashboard/presentation/dashboard_view_model.h"

#include "features/dashboard/domain/daily_budget_service.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<DashboardViewModel> dashboardViewModelProvider{
    [](Ref& ref) { return std::make_shared<DashboardViewModel>(ref.read(dailyBudgetServiceProvider)); }, QStringLiteral("dashboardViewModelProvider")};

DashboardViewModel::DashboardViewModel(std::shared_ptr<DailyBudgetService> dailyBudget, QObject* parent)
    : QObject(parent), _dailyBudget(std::move(dailyBudget)) {
    load();
}

void DashboardViewModel::onIntent(const DashboardIntent& intent) {
    std::visit([this](const RefreshDashboard&) { load(); }, intent);
}

void DashboardViewModel::load() {
    DashboardLoaded loaded{++_loadCount};
    if (_dailyBudget) {
        const Result<DailyBudgetEntity> today = _dailyBudget->calculateTodayBudget();
        if (today.isSuccess()) loaded.todayBudget = today.value();
        else loaded.budgetMessage = today.message();
    }
    _state = std::move(loaded);
    Q_EMIT stateChanged();
}

}  // namespace quillet
