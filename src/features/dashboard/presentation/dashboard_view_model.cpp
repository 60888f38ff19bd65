#include "features/dashboard/presentation/dashboard_view_model.h"

#include "base/log.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/domain/month_transition_service.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<DashboardViewModel> dashboardViewModelProvider{
    [](Ref& ref) {
        std::shared_ptr<MonthTransitionService> monthTransition;
        try {
            monthTransition = ref.read(monthTransitionServiceProvider);
        } catch (const std::exception& error) {
            // Only a container without the preferences store (a test) lacks it.
            log::warning(u"Dashboard", QStringLiteral("no month transition: ") + QString::fromUtf8(error.what()));
        }
        return std::make_shared<DashboardViewModel>(ref.read(dailyBudgetServiceProvider), monthTransition);
    },
    QStringLiteral("dashboardViewModelProvider")};

DashboardViewModel::DashboardViewModel(std::shared_ptr<DailyBudgetService> dailyBudget,
                                       std::shared_ptr<MonthTransitionService> monthTransition, QObject* parent)
    : QObject(parent), _dailyBudget(std::move(dailyBudget)), _monthTransition(std::move(monthTransition)) {
    load();
}

void DashboardViewModel::onIntent(const DashboardIntent& intent) {
    std::visit([this](const RefreshDashboard&) { load(); }, intent);
}

void DashboardViewModel::load() {
    if (_monthTransition) {
        const Result<int> walked = _monthTransition->checkAndHandleMonthTransition();
        if (walked.isFailure()) log::warning(u"Dashboard", walked.message());
    }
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
