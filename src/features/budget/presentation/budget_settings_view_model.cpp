/*
 * Runs each settings intent as a coroutine that publishes a state, waits for the store and then
 * publishes the outcome. A load shows the basic figures first and merges three lists in as they
 * arrive. Saving needs a loaded state, and the saved and error states both drop the loaded values,
 * so another load must come before the next save. After every wait the code checks that the view
 * model still exists before touching its members. Analytics events go out only after the store
 * reports success, just before the saved state.
 */
#include "features/budget/presentation/budget_settings_view_model.h"

#include "base/fire_and_forget.h"
#include "core/rounding.h"
#include "features/budget/domain/basic_budget_store.h"
#include "features/budget/domain/basic_budget_store_provider.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_recommendation_service.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

#include <algorithm>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

BudgetSettingsLoaded loadedFrom(const BasicBudgetSnapshot& snapshot) {
    BudgetSettingsLoaded loaded;
    loaded.income = snapshot.income;
    loaded.monthlyBudget = snapshot.monthlyBudget;
    // An income below 1 gives 0 without asking the service, so no share is worked out against a
    // missing income.
    loaded.percentage =
        snapshot.income < 1 ? 0.0 : BudgetRecommendationService::calculatePercentage(snapshot.income, snapshot.monthlyBudget);
    loaded.startDay = snapshot.startDay;
    loaded.useLastDayOfMonth = snapshot.useLastDayOfMonth;
    loaded.inputMode = inputModeOf(snapshot.mode);
    loaded.dailySeedAmount = snapshot.dailySeedAmount;
    if (snapshot.includedCategoryIds)
        loaded.includedCategoryIds = QSet<QString>(snapshot.includedCategoryIds->begin(), snapshot.includedCategoryIds->end());
    // The three lists are still empty here and isCategoryBudgetsLoading keeps its default of true
    // until the category budgets are merged.
    return loaded;
}

// The 1-based day of `now` in the cycle that holds it under these settings.
int cycleDayOf(const QDateTime& now, int startDay, bool useLastDayOfMonth) {
    // With start day 15 and no last-day rule, 20 March falls on day 6, since the 15th itself is
    // day 1.
    return BudgetCycleService::daysPassed(now.date(), BudgetCycleService::cycleContaining(now, startDay, useLastDayOfMonth));
}

}  // namespace

BudgetSettingsViewModel::BudgetSettingsViewModel(std::shared_ptr<BasicBudgetStore> store, LedgerRef ledger, QObject* parent)
    : QObject(parent), _store(std::move(store)), _ledger(std::move(ledger)) {}

QString BudgetSettingsViewModel::ledgerScope() const {
    return _ledger.isShared() ? QStringLiteral("shared") : QStringLiteral("personal");
}

// The state is replaced before the signal, so slots read the new one. Pointers and references into
// the old state are invalid after this call.
void BudgetSettingsViewModel::setState(BudgetSettingsUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

void BudgetSettingsViewModel::send(const BudgetSettingsIntent& intent) {
    fireAndForget(onIntent(intent), QStringLiteral("BudgetSettingsViewModel"));
}

// The intent is taken by value so that the coroutine owns it across its waits; the reference given
// to send() may be gone by then.
QCoro::Task<void> BudgetSettingsViewModel::onIntent(BudgetSettingsIntent intent) {
    if (std::holds_alternative<LoadBudget>(intent)) {
        co_await loadBudget();
    } else if (std::holds_alternative<ClearBudget>(intent)) {
        co_await clear();
    } else if (const auto* form = std::get_if<SaveBasicBudgetForm>(&intent)) {
        const auto* loaded = std::get_if<BudgetSettingsLoaded>(&_state);
        // A form sent in any state but loaded is dropped, because there are no previous values to
        // keep or compare with.
        if (!loaded) co_return;
        // Both arguments are copied into save(), whose first state change destroys the object that
        // loaded points to.
        co_await save(*loaded, *form);
    }
}

QCoro::Task<void> BudgetSettingsViewModel::loadBudget() {
    QPointer<BudgetSettingsViewModel> self(this);
    setState(BudgetSettingsLoading{});
    // The local pointer keeps the store alive during the wait even if the view model, and its own
    // pointer, are destroyed.
    const std::shared_ptr<BasicBudgetStore> store = _store;
    const Result<BasicBudgetSnapshot> snapshot = co_await store->load();
    if (!self) co_return;
    if (snapshot.isFailure()) {
        setState(BudgetSettingsError{snapshot.message()});
        co_return;
    }
    setState(loadedFrom(snapshot.value()));
    // The three start at once; each merges only its own fields.
    QCoro::Task<void> categoryBudgets = loadCategoryBudgets();
    QCoro::Task<void> fixedExpenses = loadFixedExpenses();
    QCoro::Task<void> categories = loadCategories();
    // Waiting in turn delays no list, as each merges when its own read ends; it only makes the
    // load complete after all three.
    co_await std::move(categoryBudgets);
    co_await std::move(fixedExpenses);
    co_await std::move(categories);
}

template <typename Change>
void BudgetSettingsViewModel::mergeIntoLoaded(Change change) {
    const auto* loaded = std::get_if<BudgetSettingsLoaded>(&_state);
    if (!loaded) return;
    // The copy is taken from the current state at merge time, so lists finishing in any order keep
    // each other's fields.
    BudgetSettingsLoaded next = *loaded;
    change(next);
    setState(std::move(next));
}

template <typename T, typename Apply>
QCoro::Task<void> BudgetSettingsViewModel::loadInto(QCoro::Task<Result<T>> (BasicBudgetStore::*read)(), Apply apply) {
    // Without a loaded state the store is not even asked. The state may also change during the
    // wait, so mergeIntoLoaded() tests it again and drops a late result.
    if (!std::holds_alternative<BudgetSettingsLoaded>(_state)) co_return;
    QPointer<BudgetSettingsViewModel> self(this);
    const std::shared_ptr<BasicBudgetStore> store = _store;
    const Result<T> result = co_await (store.get()->*read)();
    if (!self) co_return;
    // Failed results are passed on too, so that each caller decides what a failure leaves in the
    // state.
    mergeIntoLoaded([&](BudgetSettingsLoaded& loaded) { apply(loaded, result); });
}

QCoro::Task<void> BudgetSettingsViewModel::loadCategoryBudgets() {
    return loadInto(&BasicBudgetStore::getCategoryBudgets,
                    [](BudgetSettingsLoaded& loaded, const Result<QList<CategoryBudgetEntity>>& result) {
                        loaded.categoryBudgets = result.isSuccess() ? result.value() : QList<CategoryBudgetEntity>{};
                        // Cleared on failure as well, or the list would count as loading forever.
                        loaded.isCategoryBudgetsLoading = false;
                    });
}

QCoro::Task<void> BudgetSettingsViewModel::loadFixedExpenses() {
    return loadInto(&BasicBudgetStore::getFixedExpenses, [](BudgetSettingsLoaded& loaded, const Result<QList<FixedExpense>>& result) {
        loaded.fixedExpenses = result.isSuccess() ? result.value() : QList<FixedExpense>{};
    });
}

QCoro::Task<void> BudgetSettingsViewModel::loadCategories() {
    return loadInto(&BasicBudgetStore::getCategories, [](BudgetSettingsLoaded& loaded, const Result<QList<Category>>& result) {
        loaded.categories = result.isSuccess() ? result.value() : QList<Category>{};
        // Tells a failed read apart from a ledger without categories, as both leave the list
        // empty.
        loaded.categoriesFailed = result.isFailure();
    });
}

QCoro::Task<void> BudgetSettingsViewModel::save(BudgetSettingsLoaded kept, SaveBasicBudgetForm form) {
    QPointer<BudgetSettingsViewModel> self(this);
    setState(BudgetSettingsSaving{});
    // Read once, before the wait, so the daily amount and the reported cycle day refer to the same
    // moment even if the save passes midnight.
    const QDateTime now = Clock::current().now();
    BasicBudgetSaveRequest request;
    request.amount = form.amount;
    request.mode = budgetModeOf(form.inputMode);
    // Only the daily modes with a positive total get a per-day amount: 300000 over a 30-day cycle
    // gives 10000. The floor of one day rules out a division by zero.
    if (request.mode != BudgetMode::monthly && form.amount >= 1) {
        const int days = BudgetCycleService::cycleContaining(now, form.startDay, form.useLastDayOfMonth).totalDays();
        request.dailySeedAmount = roundedQuotient(form.amount, std::max(days, 1));
    }
    request.startDay = form.startDay;
    request.useLastDayOfMonth = form.useLastDayOfMonth;
    if (form.includedCategoryIds) request.includedCategoryIds = sortedIds(*form.includedCategoryIds);
    request.income = kept.income;
    const std::shared_ptr<BasicBudgetStore> store = _store;
    const VoidResult saved = co_await store->save(request);
    if (!self) co_return;
    if (saved.isFailure()) {
        setState(BudgetSettingsError{saved.message()});
        co_return;
    }
    AnalyticsService& analytics = AnalyticsService::instance();
    BudgetSetEvent event;
    event.budget = form.amount;
    event.categoryFilterCount = form.includedCategoryIds ? int(form.includedCategoryIds->size()) : 0;
    event.dailySeed = request.dailySeedAmount;
    event.income = kept.income;
    event.inputMode = analyticsNameOf(form.inputMode);
    event.ledgerScope = ledgerScope();
    analytics.logBudgetSet(event);
    // A mode change counts only if a budget existed before; a first budget is reported as set and
    // nothing more. The cycle day follows the new start settings.
    if (kept.monthlyBudget > 0 && form.inputMode != kept.inputMode) {
        analytics.logBudgetModeChanged(ledgerScope(), analyticsNameOf(kept.inputMode), analyticsNameOf(form.inputMode),
                                       cycleDayOf(now, form.startDay, form.useLastDayOfMonth));
    }
    // Switching the last-day rule alone is enough, even when the start day stays the same.
    if (form.startDay != kept.startDay || form.useLastDayOfMonth != kept.useLastDayOfMonth)
        analytics.logBudgetStartDayChanged(ledgerScope(), kept.startDay, form.startDay, form.useLastDayOfMonth);
    setState(BudgetSettingsSaved{});
}

QCoro::Task<void> BudgetSettingsViewModel::clear() {
    // A second turn-off while the first is under way would clear twice.
    if (std::holds_alternative<BudgetSettingsSaving>(_state)) co_return;
    QPointer<BudgetSettingsViewModel> self(this);
    // Copied before the saving state replaces it, because the event below needs the old mode and
    // start settings.
    const BudgetSettingsUiState kept = _state;
    setState(BudgetSettingsSaving{});
    const std::shared_ptr<BasicBudgetStore> store = _store;
    const VoidResult cleared = co_await store->clear();
    if (!self) co_return;
    if (cleared.isFailure()) {
        setState(BudgetSettingsError{cleared.message()});
        co_return;
    }
    // Clearing from a state that is not loaded, or without a positive budget, still reaches the
    // store but reports nothing.
    if (const auto* loaded = std::get_if<BudgetSettingsLoaded>(&kept); loaded && loaded->monthlyBudget > 0) {
        AnalyticsService::instance().logBudgetCleared(
            ledgerScope(), analyticsNameOf(loaded->inputMode),
            cycleDayOf(Clock::current().now(), loaded->startDay, loaded->useLastDayOfMonth));
    }
    setState(BudgetSettingsSaved{});
}

const FamilyProvider<BudgetSettingsViewModel, LedgerRef> budgetSettingsViewModelProvider{
    [](Ref& ref, const LedgerRef& ledger) {
        auto viewModel = std::make_shared<BudgetSettingsViewModel>(ref.watch(basicBudgetStoreProvider(ledger)), ledger);
        // The task runs up to its first real wait inside this call, so the state may change before
        // anyone can connect to the signal; watchers should read state() first.
        viewModel->send(LoadBudget{});
        return viewModel;
    },
    QStringLiteral("budgetSettingsViewModelProvider"), /*autoDispose=*/true};

}  // namespace quillet
