/*
 * Loads a ledger's custom budgets into a loading, loaded or error state and writes changes through
 * the store. Intents enter by send() or onIntent() and either reload, drop the save error or run
 * change(). A successful change ends in a reload, so the list shown comes from the store and not
 * from the intent. The coroutines keep their own reference to the store and a QPointer to the view
 * model, which they check after a wait before they touch a member again.
 */
#include "features/budget/presentation/custom_budget_settings_view_model.h"

#include "base/fire_and_forget.h"
#include "features/budget/domain/custom_budget_store.h"
#include "features/budget/domain/custom_budget_store_provider.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QHash>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kCustomSettingsTag = QStringLiteral("CustomBudgetSettingsViewModel");

}  // namespace

CustomBudgetSettingsViewModel::CustomBudgetSettingsViewModel(std::shared_ptr<CustomBudgetStore> store, QString ledgerScope,
                                                             QObject* parent)
    : QObject(parent), _store(std::move(store)), _ledgerScope(std::move(ledgerScope)) {
    // A state set while the constructor still runs is signalled before anyone can connect, so an
    // observer has to read state() once besides listening.
    send(LoadCustomBudgets{});
}

void CustomBudgetSettingsViewModel::setState(CustomBudgetSettingsUiState state) {
    // The new state is in place before the signal, so slots that call state() see it. Pointers
    // from std::get_if into the old state are invalid from here on.
    _state = std::move(state);
    Q_EMIT stateChanged();
}

void CustomBudgetSettingsViewModel::send(const CustomBudgetSettingsIntent& intent) { fireAndForget(onIntent(intent), kCustomSettingsTag); }

// The intent is taken by value because the coroutine may outlive the caller's argument; send()
// hands over a reference that may end as soon as it returns.
QCoro::Task<void> CustomBudgetSettingsViewModel::onIntent(CustomBudgetSettingsIntent intent) {
    if (std::holds_alternative<LoadCustomBudgets>(intent)) {
        co_await load();
    } else if (std::holds_alternative<ClearCustomBudgetSaveError>(intent)) {
        if (auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&_state); loaded && loaded->saveErrorMessage) {
            // The change is made on a copy, since setState() replaces the variant that `loaded`
            // points into. With no error to clear, nothing is signalled.
            CustomBudgetSettingsLoaded next = *loaded;
            next.saveErrorMessage.reset();
            setState(std::move(next));
        }
    } else {
        co_await change(std::move(intent));
    }
}

// A reload keeps the shown list until the new one replaces it.
QCoro::Task<void> CustomBudgetSettingsViewModel::load() {
    QPointer<CustomBudgetSettingsViewModel> self(this);
    const std::shared_ptr<CustomBudgetStore> store = _store;
    const Result<QList<CustomBudgetEntity>> budgets = co_await store->getBudgets();
    if (!self) co_return;
    if (budgets.isFailure()) {
        setState(CustomBudgetSettingsError{budgets.message()});
        co_return;
    }
    // Without statuses or a monthly budget the list still shows, only less of it.
    const Result<QList<CustomBudgetStatusEntity>> statuses = co_await store->getActiveStatuses();
    if (!self) co_return;
    QHash<QString, CustomBudgetStatusEntity> statusById;
    // Keyed by budget id for the join below. Should an id come twice, the later status wins; a
    // budget whose id is missing gets no status.
    if (statuses.isSuccess())
        for (const CustomBudgetStatusEntity& status : statuses.value()) statusById.insert(status.budget.id, status);
    QList<CustomBudgetListItem> items;
    for (const CustomBudgetEntity& budget : budgets.value()) {
        const auto status = statusById.constFind(budget.id);
        items << CustomBudgetListItem{budget, status == statusById.constEnd()
                                                  ? std::nullopt
                                                  : std::optional<CustomBudgetStatusEntity>(*status)};
    }
    const Result<std::optional<qint64>> monthly = co_await store->getMonthlyBudget();
    if (!self) co_return;
    const Result<QList<Category>> categories = co_await store->getCategories();
    if (!self) co_return;
    // Unlike the statuses and the monthly budget, the categories are required: a failed read of
    // them turns the whole load into an error.
    if (categories.isFailure()) {
        setState(CustomBudgetSettingsError{categories.message()});
        co_return;
    }
    // Built from the defaults, so isSaving is false and no save error is set; this is how the
    // saving mark of a successful change goes away.
    CustomBudgetSettingsLoaded loaded;
    loaded.items = std::move(items);
    loaded.monthlyBudget = monthly.isSuccess() ? monthly.value() : std::nullopt;
    loaded.categories = categories.value();
    setState(std::move(loaded));
}

// Runs in a fixed order: find the budget to be deleted, mark the list as saving, write, then
// either show the failure or log the change and reload.
QCoro::Task<void> CustomBudgetSettingsViewModel::change(CustomBudgetSettingsIntent intent) {
    QPointer<CustomBudgetSettingsViewModel> self(this);
    const std::shared_ptr<CustomBudgetStore> store = _store;

    // The budget a delete reports is found before it is gone: in the list,
    // else in a fresh read of the store; found nowhere, it goes without an event.
    std::optional<CustomBudgetEntity> deleted;
    if (const auto* remove = std::get_if<DeleteCustomBudget>(&intent)) {
        if (const auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&_state))
            for (const CustomBudgetListItem& item : loaded->items)
                if (item.budget.id == remove->budgetId) deleted = item.budget;
        if (!deleted) {
            const Result<QList<CustomBudgetEntity>> fresh = co_await store->getBudgets();
            if (!self) co_return;
            if (fresh.isSuccess())
                for (const CustomBudgetEntity& budget : fresh.value())
                    if (budget.id == remove->budgetId) deleted = budget;
        }
    }

    // The saving mark exists in the loaded state alone; in the other two the write goes ahead
    // without one.
    if (auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&_state)) {
        CustomBudgetSettingsLoaded saving = *loaded;
        saving.isSaving = true;
        setState(std::move(saving));
    }
    VoidResult written = ok();
    if (const auto* create = std::get_if<CreateCustomBudget>(&intent)) {
        written = co_await store->create(create->budget);
    } else if (const auto* update = std::get_if<UpdateCustomBudget>(&intent)) {
        written = co_await store->update(update->budget, update->applyMode);
    } else if (const auto* remove = std::get_if<DeleteCustomBudget>(&intent)) {
        written = co_await store->deleteBudget(remove->budgetId);
    }
    if (!self) co_return;
    if (written.isFailure()) {
        // The state is looked up again because a load may have replaced it during the write. A
        // loaded list stays and carries the message.
        if (auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&_state)) {
            CustomBudgetSettingsLoaded failed = *loaded;
            failed.isSaving = false;
            failed.saveErrorMessage = written.message();
            setState(std::move(failed));
        } else {
            // With no list to carry the message, the failure becomes the whole state.
            setState(CustomBudgetSettingsError{written.message()});
        }
        co_return;
    }
    // Logged before the reload, while the loaded categories can still give names to the ids; a
    // reload that fails would leave none.
    if (const auto* create = std::get_if<CreateCustomBudget>(&intent)) {
        logChange(QStringLiteral("created"), create->budget, std::nullopt);
    } else if (const auto* update = std::get_if<UpdateCustomBudget>(&intent)) {
        logChange(QStringLiteral("updated"), update->budget, update->applyMode);
    } else if (deleted) {
        logChange(QStringLiteral("deleted"), *deleted, std::nullopt);
    }
    co_await load();
}

void CustomBudgetSettingsViewModel::logChange(const QString& action, const CustomBudgetEntity& budget,
                                              std::optional<CustomBudgetApplyMode> mode) {
    // Ids become names through the loaded categories: with "a" loaded as "Food" and "b" unknown,
    // the ids a and b are logged as "Food" and "b".
    QHash<QString, QString> namesById;
    if (const auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&_state))
        for (const Category& category : loaded->categories) namesById.insert(category.id, category.name);
    CustomBudgetChangedEvent event;
    event.action = action;
    event.ledgerScope = _ledgerScope;
    event.name = budget.name;
    // An id without a loaded category goes as it is.
    for (const QString& id : budget.categoryIds) event.categoryNames << namesById.value(id, id);
    event.periodType = dbValueOf(budget.periodType);
    // A budget without an interval is logged with 0.
    event.recurIntervalDays = int(budget.recurIntervalDays.value_or(0));
    event.rolloverEnabled = budget.rolloverEnabled;
    event.amount = budget.amount;
    // An update passes a mode; for a create or delete the event keeps its default applyMode.
    if (mode)
        event.applyMode = *mode == CustomBudgetApplyMode::nextPeriod ? QStringLiteral("next_period")
                                                                     : QStringLiteral("current_period");
    AnalyticsService::instance().logCustomBudgetChanged(event);
}

// The store is watched, so a new store brings a new view model, which loads from it in its
// constructor.
const FamilyProvider<CustomBudgetSettingsViewModel, LedgerRef> customBudgetSettingsViewModelProvider{
    [](Ref& ref, const LedgerRef& ledger) {
        return std::make_shared<CustomBudgetSettingsViewModel>(
            ref.watch(customBudgetStoreProvider(ledger)),
            ledger.isShared() ? QStringLiteral("shared") : QStringLiteral("personal"));
    },
    QStringLiteral("customBudgetSettingsViewModelProvider"), /*autoDispose=*/true};

}  // namespace quillet
