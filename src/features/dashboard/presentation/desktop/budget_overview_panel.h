#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/dashboard/presentation/desktop/dashboard_card.h"

#include <memory>

class QLabel;
class QStackedLayout;

namespace quillet {

class DashboardInfoRow;
class DashboardViewModel;
class ProviderContainer;

// "예산 현황": today's budget as the dashboard view model has it. It repaints
// when the view model's state changes (or a new view model replaces it) and
// when the currency changes (from the state it holds).
class BudgetOverviewPanel : public DashboardCard {
public:
    BudgetOverviewPanel(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void follow(std::shared_ptr<DashboardViewModel> viewModel);
    void render();

    std::shared_ptr<DashboardViewModel> _viewModel;
    FollowedCurrencyFormatter _formatter;
    QStackedLayout* _pages = nullptr;
    QLabel* _error = nullptr;
    QLabel* _remaining = nullptr;
    QLabel* _over = nullptr;
    DashboardInfoRow* _dailyLimit = nullptr;
    DashboardInfoRow* _spentToday = nullptr;
    DashboardInfoRow* _cycleBudget = nullptr;
    QLabel* _encouragement = nullptr;
};

}  // namespace quillet
