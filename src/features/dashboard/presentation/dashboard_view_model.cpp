/*
 * Loads today's budget and the extras around it into one state that the home's widgets read.
 * Construction starts the full load: archive ended months, register fixed expenses, then fetch; a
 * refresh intent runs the fetch alone. The fetch asks each service in turn, treats a failure of an
 * optional one as no data, and lets the result for today's budget decide between loaded, no-budget
 * and error. Every change goes through setState(), which replaces the state and signals it.
 */
#include "features/dashboard/presentation/dashboard_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/challenge/data/challenge_providers.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/domain/month_transition_service.h"
#include "features/dashboard/presentation/encouragement_messages.h"
#include "features/expense/data/fixed_expense_auto_registration_service_provider.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/fixed_expense_auto_registration_service.h"
#include "platform/state/provider_container.h"
#include "services/crash/crash_reporting_service.h"

#include <QPointer>

namespace quillet {

namespace {

constexpr auto kTag = u"Dashboard";

// The two texts of the budget engine that mean "no budget yet", not a fault.
bool isNoBudgetMessage(const QString& message) {
    // Compared as whole texts, so a message that differs in any character is handled as an error
    // and reported.
    return message == QStringLiteral("예산이 설정되지 않았습니다") || message == QStringLiteral("NO_BUDGET_MODE");
}

// An optional service the dashboard can do without: when it cannot be made
// (a container without the preferences store, a test), the load skips it.
template <typename P>
auto watchOptional(Ref& ref, const P& provider) -> decltype(ref.watch(provider)) {
    // A failure yields an empty pointer, which the load checks for before each use. Only
    // std::exception is caught; anything else thrown passes on to the provider.
    try {
        return ref.watch(provider);
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("loading without %1: %2").arg(provider.name(), QString::fromUtf8(error.what())));
        return {};
    }
}

// The failure's cause as the crash report names it; none without one.
std::optional<ReportedError> reportedCause(const std::exception_ptr& cause) {
    if (!cause) return std::nullopt;
    // An exception_ptr cannot be inspected directly; rethrowing it is the way to get at the
    // exception's type.
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception& error) {
        return ReportedError::of(error);
    } catch (...) {
        return ReportedError::generic(QStringLiteral("unknown error"));
    }
}

}  // namespace

const Provider<DashboardViewModel> dashboardViewModelProvider{
    [](Ref& ref) {
        DashboardServices services{
            .monthTransition = watchOptional(ref, monthTransitionServiceProvider),
            .celebration = watchOptional(ref, celebrationServiceProvider),
            .savings = watchOptional(ref, savingsCalculatorServiceProvider),
            .recommendation = watchOptional(ref, smartBudgetRecommendationServiceProvider),
            .fixedExpenseRegistration = watchOptional(ref, fixedExpenseAutoRegistrationServiceProvider),
        };
        // Watched without watchOptional: when this one cannot be made, the exception leaves the
        // callback and no view model is made.
        services.dailyBudget = ref.watch(dailyBudgetServiceProvider);
        // Only so that a new repository makes a new view model.
        expenseRepositoryIfAvailable(ref);
        return std::make_shared<DashboardViewModel>(std::move(services));
    },
    QStringLiteral("dashboardViewModelProvider")};

DashboardViewModel::DashboardViewModel(DashboardServices services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {
    // The coroutine runs at once up to its first real suspension, so the early state changes, or
    // even the whole load, happen before anyone can connect. A listener therefore has to read
    // state() after connecting.
    fireAndForget(loadDashboard(), QStringLiteral("Dashboard"));
}

void DashboardViewModel::onIntent(const DashboardIntent& intent) {
    if (std::holds_alternative<RefreshDashboard>(intent)) fetchDashboardData();
    else handleChangeTab();
}

QCoro::Task<void> DashboardViewModel::loadDashboard() {
    setState(DashboardLoading{});
    checkMonthTransition();
    // The view model can be destroyed while the registration is awaited, for instance when its
    // provider makes a new one. The coroutine still resumes then, so self is checked before any
    // member is touched.
    const QPointer<DashboardViewModel> self(this);
    co_await registerFixedExpenses();
    if (!self) co_return;
    fetchDashboardData();
}

void DashboardViewModel::checkMonthTransition() {
    if (!_services.monthTransition) return;
    // Archives the months that ended; what it did is its own business.
    [[maybe_unused]] const Result<int> walked = _services.monthTransition->checkAndHandleMonthTransition();
}

QCoro::Task<void> DashboardViewModel::registerFixedExpenses() {
    // A local copy keeps the service alive across the await. Nothing after the await uses a
    // member, so this coroutine may finish after the view model is gone.
    const std::shared_ptr<FixedExpenseAutoRegistrationService> registration = _services.fixedExpenseRegistration;
    if (!registration) co_return;
    QString error;
    try {
        const Result<int> registered = co_await registration->registerMonthlyFixedExpenses();
        if (registered.isFailure()) error = registered.message();
    } catch (...) {
        // Caught here so that a throwing service, like a failed Result, ends in the warning below
        // and does not stop the fetch in loadDashboard().
        error = describeException(std::current_exception());
    }
    // Today's budget is still worth showing without them.
    if (!error.isEmpty()) log::warning(kTag, QStringLiteral("고정지출 자동 등록 실패: ") + error);
}

void DashboardViewModel::fetchDashboardData() {
    // Each fetch takes the next number: if fetch 1 is still inside a service when a refresh starts
    // fetch 2, fetch 1 finds 1 against 2 afterwards and leaves the state alone.
    const quint64 generation = ++_fetchGeneration;
    if (!_services.dailyBudget) {
        setState(DashboardError{QStringLiteral("today's budget service is missing")});
        return;
    }
    const Result<DailyBudgetEntity> today = _services.dailyBudget->calculateTodayBudget();
    // Exactly 0 left does not count as exhausted, and neither does a failed read of today's
    // budget.
    const bool exhausted = today.isSuccess() && today.value().remainingMonthlyBudget < 0;

    std::optional<CelebrationEvent> celebration;
    if (_services.celebration) {
        const Result<std::optional<CelebrationEvent>> event = _services.celebration->checkCelebration(exhausted);
        if (event.isSuccess()) celebration = event.value();
    }
    std::optional<SavingsEntity> savings;
    if (_services.savings) {
        const Result<SavingsEntity> found = _services.savings->getCurrentMonthSavings();
        if (found.isSuccess()) savings = found.value();
    }
    std::shared_ptr<const BudgetRecommendation> recommendation;
    if (_services.recommendation) {
        const Result<std::optional<BudgetRecommendation>> found = _services.recommendation->getRecommendation();
        // The Result can succeed with no recommendation inside, so both levels are checked before
        // the value is copied out.
        if (found.isSuccess() && found.value()) recommendation = std::make_shared<const BudgetRecommendation>(*found.value());
    }
    // A fetch started meanwhile (by a service that let the event loop run)
    // has the newer figures.
    if (generation != _fetchGeneration) return;

    if (today.isSuccess()) {
        const DailyBudgetEntity& entity = today.value();
        std::shared_ptr<const RecoveryGuide> guide;
        if (auto computed = DailyBudgetService::calculateRecoveryGuide(entity))
            guide = std::make_shared<const RecoveryGuide>(*computed);
        // The tab index starts again at 0 with each fetch. The guide and recommendation are new
        // objects when present, so such a state compares unequal to the last one even with the
        // same figures.
        setState(DashboardLoaded{entity, EncouragementMessages::getMessage(entity), guide, 0, celebration, savings,
                                 recommendation});
        return;
    }
    const QString& message = today.message();
    if (isNoBudgetMessage(message)) {
        setState(DashboardNoBudget{});
        return;
    }
    // The error is on screen before the report goes out. The no-budget texts returned above, so
    // they are not reported.
    setState(DashboardError{message});
    CrashReportingService::instance().recordFailure(message, kFailureContext, reportedCause(today.exception()));
}

void DashboardViewModel::handleChangeTab() {
    const auto* loaded = std::get_if<DashboardLoaded>(&_state);
    if (!loaded) return;
    // Goes to page 0 whatever index the intent carries, and keeps the loaded figures. In the other
    // states there is no tab to change and the intent is dropped.
    setState(loaded->withSelectedTabIndex(0));
}

void DashboardViewModel::setState(DashboardUiState state) {
    _state = std::move(state);
    // Signals even when the new state equals the old one; no comparison is made.
    Q_EMIT stateChanged();
}

}  // namespace quillet
