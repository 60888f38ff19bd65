#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/budget/domain/category_budget_entity.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/dashboard/presentation/desktop/mini_budget_card.h"

#include <QWidget>

#include <memory>

namespace quillet {

class DashboardCard;
class FlowLayout;
class ProviderContainer;

// The category budgets and the active custom budgets as mini cards, one
// card of each kind when it has something; nothing at all when both are
// empty. A failed or loading list counts as empty.
class BudgetStatusPanels : public QWidget {
public:
    BudgetStatusPanels(ProviderContainer& container, QWidget* parent = nullptr);

    // "3/1 ~ 3/31" within one year, "2025.12.25 ~ 2026.1.24" across two, in every language.
    static QString periodLabel(const CustomBudgetStatusEntity& status);
    static MiniBudgetCardData cardOf(const CategoryBudgetEntity& budget);
    static MiniBudgetCardData cardOf(const CustomBudgetStatusEntity& status);

private:
    void render();
    void fill(FlowLayout* flow, QWidget* host, const QList<MiniBudgetCardData>& cards, const QStringList& customIds);

    ProviderContainer& _container;
    FollowedCurrencyFormatter _formatter;
    QList<CategoryBudgetEntity> _categoryBudgets;
    QList<CustomBudgetStatusEntity> _customBudgets;
    DashboardCard* _categoryCard = nullptr;
    DashboardCard* _customCard = nullptr;
    QWidget* _categoryHost = nullptr;
    QWidget* _customHost = nullptr;
    FlowLayout* _categoryFlow = nullptr;
    FlowLayout* _customFlow = nullptr;
};

}  // namespace quillet
