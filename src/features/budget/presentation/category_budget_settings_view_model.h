#pragma once

#include "features/budget/presentation/category_budget_settings_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryStore;
class Timer;

// The category budgets of one ledger: edits show at once and reach the store
// 300 ms after the last edit of that category (each category on its own
// timer); removals and icon changes are stored at once; a failed write
// reloads the list and reports the write's message.
class CategoryBudgetSettingsViewModel : public QObject {
    Q_OBJECT
public:
    // Starts loading at once.
    explicit CategoryBudgetSettingsViewModel(std::shared_ptr<CategoryStore> store, QObject* parent = nullptr);
    // Writes what is still waiting (see dispose()).
    ~CategoryBudgetSettingsViewModel() override;

    const CategoryBudgetSettingsUiState& state() const { return _state; }
    // Returns at once; the work runs on its own.
    void onIntent(const CategoryBudgetSettingsIntent& intent);
    // Hands every waiting edit to the store without waiting for it and stops
    // all further work. The writes hold the store, not this object, so they
    // finish after it is gone. Runs once.
    void dispose();
    bool isDisposed() const { return _disposed; }
    // "shared" or "personal", as the analytics name the ledger.
    QString ledgerScope() const;

Q_SIGNALS:
    void stateChanged();

private:
    struct PendingUpdate {
        QString categoryId;
        std::optional<qint64> budgetAmount;
        QString categoryName;
        bool isFirstTime = false;
    };

    QCoro::Task<void> loadCategories();
    void updateBudgetDebounced(const QString& categoryId, std::optional<qint64> amount);
    QCoro::Task<void> persistBudget(PendingUpdate update);
    QCoro::Task<void> deleteBudget(QString categoryId);
    QCoro::Task<void> updateEmoji(QString categoryId, QString emoji);
    QCoro::Task<void> revertWithError(QString message);
    void clearSaveError();
    void cancelTimer(const QString& categoryId);
    void publishItems(QList<CategoryBudgetItem> items, std::optional<QString> saveErrorMessage);
    // Publishes the loaded list with one item changed and gives the item as it
    // was; none when the list is not loaded or does not hold it.
    std::optional<CategoryBudgetItem> changeShownItem(const QString& categoryId,
                                                      const std::function<void(CategoryBudgetItem&)>& change);
    void setState(CategoryBudgetSettingsUiState state);

    std::shared_ptr<CategoryStore> _store;
    std::map<QString, std::unique_ptr<Timer>> _debounceTimers;
    // In the order the edits were first made, as the flush on dispose writes them.
    std::vector<PendingUpdate> _pendingUpdates;
    bool _seedsEnsured = false;
    bool _disposed = false;
    CategoryBudgetSettingsUiState _state;
};

// One per ledger while a screen watches it; a new store of the ledger makes
// a new view model (the old one flushes its waiting edits when released).
extern const FamilyProvider<CategoryBudgetSettingsViewModel, LedgerRef> categoryBudgetSettingsViewModelProvider;

}  // namespace quillet
