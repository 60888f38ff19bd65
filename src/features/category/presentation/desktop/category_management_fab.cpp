/*
 * Drives the add button from two flags: whether the state of its view model allows adding, and
 * whether its tab is on screen. The expense button listens to the view model of its ledger and
 * sends it a message on click, leaving the dialog to whoever renders that state. The income button
 * has no view model and opens its dialog directly.
 */
#include "features/category/presentation/desktop/category_management_fab.h"

#include "base/fire_and_forget.h"
#include "features/category/presentation/category_management_view_model.h"
#include "features/category/presentation/widgets/income_category_management_view.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

namespace quillet {

CategoryManagementFab::CategoryManagementFab(ProviderContainer& container, LedgerRef ledger, bool isIncome,
                                             QWidget* parent)
    : QPushButton(parent), _container(container), _ledger(std::move(ledger)), _isIncome(isIncome) {
    setObjectName(isIncome ? QStringLiteral("income_category_add_fab") : QStringLiteral("category_add_fab"));
    setIcon(IconFont::icon(QStringLiteral("add"), Qt::white, 26));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 0; background: %1; }")
                      .arg(AppColors::primary.name()));
    connect(this, &QPushButton::clicked, this, [this] {
        if (_isIncome) {
            fireAndForget(showIncomeCategoryAddDialog(this, _container, _ledger), QStringLiteral("CategoryManagementFab"));
        } else if (_viewModel) {
            _viewModel->send(OpenAddDialog{});
        }
    });
    // The income button never listens, so its `_wanted` keeps the initial true and only the tab
    // decides whether it shows.
    if (isIncome) return;
    _container.listen(categoryManagementViewModelProvider(_ledger), this,
                      [this](const std::shared_ptr<CategoryManagementViewModel>& viewModel) { follow(viewModel); },
                      /*fireImmediately=*/true);
}

void CategoryManagementFab::follow(const std::shared_ptr<CategoryManagementViewModel>& viewModel) {
    // Without this a replaced view model that is still alive would keep calling refresh, which
    // reads the new one.
    if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
    _viewModel = viewModel;
    connect(_viewModel.get(), &CategoryManagementViewModel::stateChanged, this, &CategoryManagementFab::refresh);
    refresh();
}

void CategoryManagementFab::refresh() {
    const auto* loaded = std::get_if<CategoryManagementLoaded>(&_viewModel->state());
    // Any open dialog or running change hides the button, as does a state that is not loaded.
    _wanted = loaded && !loaded->showAddDialog && !loaded->editingCategory && !loaded->deleteInfo &&
              !loaded->isProcessing;
    setVisible(_active && _wanted);
}

// The flag is stored, not just applied, so a state change on the hidden tab cannot bring its
// button back.
void CategoryManagementFab::setActive(bool active) {
    _active = active;
    setVisible(_active && _wanted);
}

}  // namespace quillet
