#pragma once

#include <QWidget>

namespace quillet {

class CategoryBudgetSettingsBody;
class ProviderContainer;

// The personal ledger's category budgets ("/settings/budget/category"): the
// page frame and title around the body, whose last row opens the category
// page ("/settings/category").
class CategoryBudgetSettingsPage : public QWidget {
public:
    explicit CategoryBudgetSettingsPage(ProviderContainer& container, QWidget* parent = nullptr);

    CategoryBudgetSettingsBody* body() const { return _body; }

private:
    CategoryBudgetSettingsBody* _body = nullptr;
};

}  // namespace quillet
