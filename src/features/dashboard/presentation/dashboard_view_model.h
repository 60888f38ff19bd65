#pragma once

#include "features/dashboard/presentation/dashboard_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

namespace quillet {

// Fetch today's budget again, without the loading state and without the
// month transition or the fixed-expense registration.
struct RefreshDashboard {};
// Back to the first page of the home (every sender asks for 0).
struct ChangeTab {
    int tabIndex = 0;
};
using DashboardIntent = std::variant<RefreshDashboard, ChangeTab>;

class DailyBudgetService;
class FixedExpenseAutoRegistrationService;
class MonthTransitionService;

// What the dashboard calls; only today's budget is required, a missing
// optional service is skipped.
struct DashboardServices {
    std::shared_ptr<DailyBudgetService> dailyBudget;
    std::shared_ptr<MonthTransitionService> monthTransition;
    std::shared_ptr<CelebrationService> celebration;
    std::shared_ptr<SavingsCalculatorService> savings;
    std::shared_ptr<SmartBudgetRecommendationService> recommendation;
    std::shared_ptr<FixedExpenseAutoRegistrationService> fixedExpenseRegistration;
};

// The home dashboard's today's budget. Made in `loading`, it brings the
// budget up to date once (months archived, this month's fixed expenses
// registered, in that order) and then fetches; invalidating its provider
// makes a new one and so a full load.
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    explicit DashboardViewModel(DashboardServices services, QObject* parent = nullptr);

    const DashboardUiState& state() const { return _state; }
    // A refresh is done when this returns.
    void onIntent(const DashboardIntent& intent);

    // What the crash report names as the place of a failed load.
    static inline const QString kFailureContext = QStringLiteral("DashboardViewModel._loadDashboard");

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> loadDashboard();
    void checkMonthTransition();
    QCoro::Task<void> registerFixedExpenses();
    void fetchDashboardData();
    void handleChangeTab();
    void setState(DashboardUiState state);

    DashboardServices _services;
    DashboardUiState _state = DashboardLoading{};
    // Raised by every fetch; a fetch that finds a newer one started sets nothing.
    quint64 _fetchGeneration = 0;
};

extern const Provider<DashboardViewModel> dashboardViewModelProvider;

}  // namespace quillet
