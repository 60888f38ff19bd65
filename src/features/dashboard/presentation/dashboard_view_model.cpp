#include "features/dashboard/presentation/dashboard_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/challenge/data/challenge_providers.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/domain/month_transition_service.h"
#include "features/expense/data/fixed_expense_auto_registration_service_provider.h"
#include "platform/state/provider_container.h"

#include <QPointer>

namespace quillet {

namespace {

constexpr auto kTag = u"Dashboard";

// Services that need the preferences store are missing only in a container
// without it (a test); the dashboard then loads without them.
template <typename P>
auto readOptional(Ref& ref, const P& provider) -> decltype(ref.read(provider)) {
    try {
        return ref.read(provider);
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("loading without %1: %2").arg(provider.name(), QString::fromUtf8(error.what())));
        return {};
    }
}

}  // namespace

const Provider<DashboardViewModel> dashboardViewModelProvider{
    [](Ref& ref) {
        return std::make_shared<DashboardViewModel>(DashboardServices{
            .dailyBudget = ref.read(dailyBudgetServiceProvider),
            .monthTransition = readOptional(ref, monthTransitionServiceProvider),
            .celebration = ref.read(celebrationServiceProvider),
            .savings = ref.read(savingsCalculatorServiceProvider),
            .recommendation = readOptional(ref, smartBudgetRecommendationServiceProvider),
            .fixedExpenseRegistration = readOptional(ref, fixedExpenseAutoRegistrationServiceProvider),
        });
    },
    QStringLiteral("dashboardViewModelProvider")};

DashboardViewModel::DashboardViewModel(DashboardServices services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {
    fireAndForget(loadFirst(), QStringLiteral("Dashboard"));
}

void DashboardViewModel::onIntent(const DashboardIntent& intent) {
    if (std::holds_alternative<ChangeTab>(intent)) {
        // Only a loaded dashboard has tabs; every sender asks for the first.
        if (auto* loaded = std::get_if<DashboardLoaded>(&_state)) {
            loaded->selectedTabIndex = 0;
            Q_EMIT stateChanged();
        }
        return;
    }
    runMonthTransition();
    fetch();
}

QCoro::Task<void> DashboardViewModel::loadFirst() {
    runMonthTransition();
    const std::shared_ptr<FixedExpenseAutoRegistrationService> registration = _services.fixedExpenseRegistration;
    if (registration) {
        const QPointer<DashboardViewModel> self(this);
        QString error;
        try {
            const Result<int> registered = co_await registration->registerMonthlyFixedExpenses();
            if (registered.isFailure()) error = registered.message();
        } catch (...) {
            error = describeException(std::current_exception());
        }
        // The dashboard loads anyway.
        if (!error.isEmpty()) log::warning(kTag, QStringLiteral("고정지출 자동 등록 실패: ") + error);
        if (!self) co_return;
    }
    fetch();
}

void DashboardViewModel::runMonthTransition() {
    if (!_services.monthTransition) return;
    const Result<int> walked = _services.monthTransition->checkAndHandleMonthTransition();
    if (walked.isFailure()) log::warning(kTag, walked.message());
}

void DashboardViewModel::fetch() {
    DashboardLoaded loaded{++_loadCount};
    if (_services.dailyBudget) {
        const Result<DailyBudgetEntity> today = _services.dailyBudget->calculateTodayBudget();
        if (today.isSuccess()) loaded.todayBudget = today.value();
        else loaded.budgetMessage = today.message();
    }
    if (_services.celebration) {
        const bool exhausted = loaded.todayBudget && loaded.todayBudget->remainingMonthlyBudget < 0;
        const Result<std::optional<CelebrationEvent>> event = _services.celebration->checkCelebration(exhausted);
        if (event.isSuccess()) loaded.celebration = event.value();
    }
    if (_services.savings) {
        const Result<SavingsEntity> savings = _services.savings->getCurrentMonthSavings();
        if (savings.isSuccess()) loaded.savings = savings.value();
    }
    if (_services.recommendation) {
        const Result<std::optional<BudgetRecommendation>> recommendation = _services.recommendation->getRecommendation();
        if (recommendation.isSuccess()) loaded.recommendation = recommendation.value();
    }
    _state = std::move(loaded);
    Q_EMIT stateChanged();
}

}  // namespace quillet
