/*
 * Reloads a tab's data when that data is older than the last change. refreshDesktopTabIfNeeded
 * compares the current data version with the one recorded for the tab, runs the tab's hooks if it
 * is behind, and then records the version. The hooks are registered in the constructor, and more
 * can be added to a tab through add.
 */
#include "features/main/presentation/desktop_tab_refresh.h"

#include "base/fire_and_forget.h"
#include "core/shell/shell_providers.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/dashboard/presentation/dashboard_category_budgets_provider.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/dashboard/presentation/today_category_spending_provider.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "features/stats/domain/monthly_review_service.h"

namespace quillet {

DesktopTabRefreshHooks::DesktopTabRefreshHooks() {
    // Made on first read, the view model loads once by itself; a second
    // load there would only repeat the same work.
    add(DesktopNavTab::dashboard, [](ProviderContainer& container) {
        // This must be asked before the read, since reading creates the view model and the answer
        // would then always be true.
        const bool existed = container.exists(dashboardViewModelProvider);
        const std::shared_ptr<DashboardViewModel> dashboard = container.read(dashboardViewModelProvider);
        if (existed) dashboard->onIntent(RefreshDashboard{});
    });
    add(DesktopNavTab::dashboard, [](ProviderContainer& container) {
        const bool existed = container.exists(expenseListViewModelProvider);
        const std::shared_ptr<ExpenseListViewModel> expenseList = container.read(expenseListViewModelProvider);
        if (existed) fireAndForget(expenseList->onIntent(RefreshExpenses{}), QStringLiteral("ExpenseList"));
    });
    // The home's cards that do not follow the data version themselves.
    add(DesktopNavTab::dashboard, [](ProviderContainer& container) {
        container.invalidate(dashboardCategoryBudgetsProvider);
        container.invalidate(todayCategorySpendingProvider);
        container.invalidate(monthlyReviewServiceFutureProvider);
    });
    add(DesktopNavTab::expense, [](ProviderContainer& container) {
        const QDate month = container.read(selectedMonthProvider).date();
        // The provider is keyed by date, so the day is set to 1 to hit the month's entry: 17 May
        // becomes 1 May.
        container.invalidate(monthlyExpensesProvider(QDate(month.year(), month.month(), 1)));
    });
    add(DesktopNavTab::calendar, [](ProviderContainer& container) { container.invalidate(calendarDataProvider); });
    // Statistics, budget report and More follow the data version themselves.
}

// Hooks run in the order they were added; a tab with no hooks simply does nothing.
void DesktopTabRefreshHooks::run(DesktopNavTab tab, ProviderContainer& container) const {
    for (const Hook& hook : _hooks[static_cast<int>(tab)]) hook(container);
}

bool refreshDesktopTabIfNeeded(ProviderContainer& container, int tabIndex) {
    const auto tab = desktopNavTabAt(tabIndex);
    if (!tab) return false;
    const int current = container.read(expenseDataVersionProvider);
    QMap<int, int> refreshed = container.read(lastRefreshedVersionProvider);
    // With version 3 and a recorded 1 the hooks run and 3 is stored, so the next call returns
    // false. At version 0 a tab with no record is already up to date.
    if (refreshed.value(tabIndex, 0) >= current) return false;
    container.read(desktopTabRefreshHooksProvider)->run(*tab, container);
    // The version stored was read before the hooks ran, so a change made meanwhile still counts as
    // newer next time.
    refreshed.insert(tabIndex, current);
    container.setState(lastRefreshedVersionProvider, refreshed);
    return true;
}

}  // namespace quillet
