#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "core/currency/followed_currency_formatter.h"
#include "features/dashboard/presentation/desktop/dashboard_card.h"

#include <optional>

class QLabel;
class QListView;
class QStackedLayout;

namespace quillet {

class CycleExpenseRowsModel;
class Navigator;
class ProviderContainer;

// "이번 주기 지출": the current cycle's 20 newest expenses by day. It reads
// them again when the cycle or the expense data changes; a row opens the
// expense in the side panel and "전체 보기" the search of the whole cycle.
// It takes no space while the cycle cannot be determined.
class CycleRecentExpensesPanel : public DashboardCard {
public:
    CycleRecentExpensesPanel(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);

    CycleExpenseRowsModel* model() const { return _model; }
    QListView* list() const { return _list; }
    // "/expense/search?autoFocus=false&cycleStart=...&cycleEnd=..."
    static QString cycleSearchLocation(const BudgetCycle& cycle);

private:
    void showCycle(const std::optional<BudgetCycle>& cycle);
    void reload();
    void fitListHeight();

    ProviderContainer& _container;
    Navigator* _navigator;
    FollowedCurrencyFormatter _formatter;
    std::optional<BudgetCycle> _cycle;
    QStackedLayout* _pages = nullptr;
    QLabel* _message = nullptr;
    CycleExpenseRowsModel* _model = nullptr;
    QListView* _list = nullptr;
};

}  // namespace quillet
