#pragma once

#include "features/category/presentation/category_management_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryStore;

// The state of one ledger's expense-category management page and the user's
// actions on it, through the ledger's category store. Validation failures
// never reach the store; successful changes go to analytics.
class CategoryManagementViewModel : public QObject {
    Q_OBJECT
public:
    explicit CategoryManagementViewModel(std::shared_ptr<CategoryStore> store, QObject* parent = nullptr);

    const CategoryManagementUiState& state() const { return _state; }
    // Completes when the intent's work has ended. Every intent but the load
    // acts only on a loaded page.
    QCoro::Task<void> onIntent(CategoryManagementIntent intent);
    // The same, started without waiting (for screens).
    void send(const CategoryManagementIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> openDeleteDialog(CategoryManagementLoaded start, Category category);
    QCoro::Task<void> add(CategoryManagementLoaded start, AddCategory intent);
    QCoro::Task<void> update(CategoryManagementLoaded start, UpdateCategory intent);
    QCoro::Task<void> remove(CategoryManagementLoaded start, DeleteCategory intent);
    QCoro::Task<void> reorder(CategoryManagementLoaded start, ReorderCategories intent);
    void setState(CategoryManagementUiState state);
    void setLoaded(CategoryManagementLoaded loaded) { setState(std::move(loaded)); }

    std::shared_ptr<CategoryStore> _store;
    bool _seedsEnsured = false;
    CategoryManagementUiState _state;
};

// One per ledger while its page watches it; a new store makes a new view model.
extern const FamilyProvider<CategoryManagementViewModel, LedgerRef> categoryManagementViewModelProvider;

}  // namespace quillet
