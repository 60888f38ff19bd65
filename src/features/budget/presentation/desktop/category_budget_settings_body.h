#pragma once

#include "features/budget/presentation/category_budget_settings_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QMap>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quillet {

class BudgetBodyPages;
class CategoryBudgetSettingsViewModel;
class CategoryBudgetTile;
class ProviderContainer;

// The category budgets of one ledger: a banner, one editable row per
// category and a row that leads to category management. The page that
// hosts it gives the title and frame.
class CategoryBudgetSettingsBody : public QWidget {
    Q_OBJECT
public:
    CategoryBudgetSettingsBody(ProviderContainer& container, LedgerRef ledger, QWidget* parent = nullptr);
    // Lets a row being typed in report its amount while the view model is still held.
    ~CategoryBudgetSettingsBody() override;

    CategoryBudgetSettingsViewModel* viewModel() const { return _viewModel.get(); }
    CategoryBudgetTile* tile(const QString& categoryId) const { return _tiles.value(categoryId); }
    // Category management of the ledger; reloads when that page closes.
    QCoro::Task<void> openCategoryManagement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderLoaded(const CategoryBudgetSettingsLoaded& loaded);
    QString currencySymbol() const;

    ProviderContainer& _container;
    LedgerRef _ledger;
    std::shared_ptr<CategoryBudgetSettingsViewModel> _viewModel;
    BudgetBodyPages* _pages = nullptr;
    QWidget* _content = nullptr;
    QLabel* _banner = nullptr;
    QWidget* _empty = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _rows = nullptr;
    QWidget* _managementRow = nullptr;
    QMap<QString, CategoryBudgetTile*> _tiles;
};

}  // namespace quillet
