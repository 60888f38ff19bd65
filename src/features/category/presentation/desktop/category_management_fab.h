#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QPushButton>

#include <memory>

namespace quillet {

class CategoryManagementViewModel;
class ProviderContainer;

// The floating add button of the category page. On the income tab it opens
// the income-category add dialog; on the expense tab it shows only while
// the list is loaded, no dialog is open and nothing is being stored.
class CategoryManagementFab : public QPushButton {
public:
    CategoryManagementFab(ProviderContainer& container, LedgerRef ledger, bool isIncome, QWidget* parent = nullptr);

    // Whether the button would be on screen with its page.
    bool wanted() const { return _wanted; }
    // Only the button of the tab on screen shows.
    void setActive(bool active);

private:
    void follow(const std::shared_ptr<CategoryManagementViewModel>& viewModel);
    void refresh();

    ProviderContainer& _container;
    LedgerRef _ledger;
    bool _isIncome;
    std::shared_ptr<CategoryManagementViewModel> _viewModel;
    bool _wanted = true;
    bool _active = true;
};

}  // namespace quillet
