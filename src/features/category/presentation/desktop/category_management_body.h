#pragma once

#include "features/category/presentation/category_management_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace quillet {

class CategoryDeleteOverlay;
class CategoryEditOverlay;
class CategoryManagementViewModel;
class CategoryRowsModel;
class CategoryTileList;
class IncomeCategoryManagementView;
class ProviderContainer;
class ScrimOverlay;

// The body of the category page for one ledger: on the income tab the
// income-category view; otherwise the expense categories of the management
// view model (custom ones reorderable, then the defaults) with the add,
// edit and delete dialogs drawn over them.
class CategoryManagementBody : public QWidget {
public:
    CategoryManagementBody(ProviderContainer& container, LedgerRef ledger, bool isIncome, QWidget* parent = nullptr);
    ~CategoryManagementBody() override;

    CategoryManagementViewModel* viewModel() const { return _viewModel.get(); }
    CategoryTileList* list() const { return _list; }
    IncomeCategoryManagementView* incomeView() const { return _incomeView; }
    CategoryEditOverlay* editOverlay() const { return _editOverlay; }
    CategoryDeleteOverlay* deleteOverlay() const { return _deleteOverlay; }
    // What a drop does: positions among the custom categories, the new one
    // counted without the moved category.
    void reorder(int oldIndex, int newIndex);
    // The row of the category in the list, -1 when not shown.
    int rowOf(const QString& categoryId) const;

private:
    void render();
    void renderLoaded(const CategoryManagementLoaded& loaded);
    void showMessages(const CategoryManagementLoaded& loaded);
    void syncOverlays(const CategoryManagementLoaded& loaded);
    void showActions(const Category& category, const QPoint& globalPos);

    ProviderContainer& _container;
    LedgerRef _ledger;
    std::shared_ptr<CategoryManagementViewModel> _viewModel;
    IncomeCategoryManagementView* _incomeView = nullptr;
    QStackedLayout* _pages = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _error = nullptr;
    QLabel* _errorText = nullptr;
    CategoryRowsModel* _model = nullptr;
    CategoryTileList* _list = nullptr;
    QList<std::optional<Category>> _rowCategories;
    int _firstCustomRow = -1;
    CategoryEditOverlay* _editOverlay = nullptr;
    CategoryDeleteOverlay* _deleteOverlay = nullptr;
    ScrimOverlay* _processing = nullptr;
    std::optional<CategoryManagementLoaded> _previous;
};

}  // namespace quillet
