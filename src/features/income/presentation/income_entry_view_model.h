#pragma once

#include "base/result.h"
#include "data/default_categories.h"
#include "features/income/presentation/income_entry_intent.h"
#include "features/income/presentation/income_entry_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class IncomeCategoryRepository;
class IncomeRepository;
class SharedIncomeCategoryRepository;
class SharedIncomeRepository;

// The one form behind both income entry screens (the desktop side panel and
// the routed entry): loads the ledger's categories and the income edited,
// takes the screens' intents, and saves or deletes in the personal income
// store or, through the shared repositories, in a shared ledger. It never
// announces a data change itself: the screen does that when it sees `saved`.
class IncomeEntryViewModel : public QObject {
    Q_OBJECT
public:
    // The signed-in account's user id, read at each call; none without a session.
    using UserIdGetter = std::function<std::optional<QString>()>;

    // Absent shared repositories fail every call, as long as shared ledgers
    // are not available. The first state is `loading`.
    IncomeEntryViewModel(std::shared_ptr<IncomeCategoryRepository> categories, UserIdGetter currentUserId,
                         std::shared_ptr<IncomeRepository> incomes,
                         std::shared_ptr<SharedIncomeCategoryRepository> sharedCategories = nullptr,
                         std::shared_ptr<SharedIncomeRepository> sharedIncomes = nullptr, QObject* parent = nullptr);

    const IncomeEntryUiState& state() const { return _state; }
    // The field intents complete at once; the others once their whole
    // handling is done. Intents that do not fit the state are dropped.
    QCoro::Task<void> onIntent(IncomeEntryIntent intent);

Q_SIGNALS:
    void stateChanged();

private:
    // The shared income loaded for editing: where it lives and who made it.
    struct RememberedSharedIncome {
        QString groupId;
        std::optional<qint64> localId;
        QString createdByUserId;
        std::optional<QString> cloudId;
    };

    void setState(IncomeEntryUiState state);
    const IncomeEntryReady* ready() const { return std::get_if<IncomeEntryReady>(&_state); }
    void applyFieldIntent(const IncomeEntryIntent& intent);

    // An empty list when they cannot be read: the entry stays usable.
    QCoro::Task<QList<IncomeCategory>> loadCategories(std::optional<QString> groupId);
    QCoro::Task<void> initNewIncome(InitNewIncome intent);
    QCoro::Task<void> loadIncomeForEdit(LoadIncomeForEdit intent);
    QCoro::Task<void> switchLedger(SwitchIncomeLedger intent);
    QCoro::Task<void> addCategoryInline(QString name);
    QCoro::Task<void> saveIncome();
    QCoro::Task<void> deleteIncome();
    QCoro::Task<Result<QString>> savePersonal(const IncomeEntryReady& form);
    QCoro::Task<Result<QString>> saveShared(const IncomeEntryReady& form);
    void reportSave(const IncomeEntryReady& form);

    std::shared_ptr<IncomeCategoryRepository> _categories;
    UserIdGetter _currentUserId;
    std::shared_ptr<IncomeRepository> _incomes;
    std::shared_ptr<SharedIncomeCategoryRepository> _sharedCategories;
    std::shared_ptr<SharedIncomeRepository> _sharedIncomes;

    // Replaced by every InitNewIncome and SwitchIncomeLedger, in any state.
    QList<DefaultCategory> _seeds;
    // Set when a shared income is loaded, never cleared.
    std::optional<RememberedSharedIncome> _sharedIncome;
    IncomeEntryUiState _state = IncomeEntryLoading{};
};

// One form per entry page: released when no screen watches it. The desktop
// router gives every income page a scope of its own, so each open page has
// its own form.
extern const AutoDisposeProvider<IncomeEntryViewModel> incomeEntryViewModelProvider;

}  // namespace quillet
