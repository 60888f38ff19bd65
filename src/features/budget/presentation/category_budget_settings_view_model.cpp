/*
 * Changes the list on screen first and writes to the store afterwards. A budget edit passes
 * through a waiting entry and a timer of its category before persistBudget() writes it; removals
 * and icon changes are written without that wait. Failed writes meet in revertWithError(), which
 * reads the list again. The work runs as coroutines that may outlast this object, so after a wait
 * they check that it still exists and is not disposed before they touch its members.
 */
#include "features/budget/presentation/category_budget_settings_view_model.h"

#include "base/fire_and_forget.h"
#include "features/category/data/category_store_provider.h"
#include "features/category/domain/category_store.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

constexpr qint64 kDebounceMs = 300;
const QString kTag = QStringLiteral("CategoryBudgetSettingsViewModel");

QList<CategoryBudgetItem> itemsOf(const QList<Category>& categories) {
    QList<CategoryBudgetItem> items;
    items.reserve(categories.size());
    for (const Category& category : categories) items << CategoryBudgetItem::fromCategory(category);
    return items;
}

int indexOf(const QList<CategoryBudgetItem>& items, const QString& categoryId) {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].categoryId == categoryId) return i;
    return -1;
}

}  // namespace

CategoryBudgetSettingsViewModel::CategoryBudgetSettingsViewModel(std::shared_ptr<CategoryStore> store, QObject* parent)
    : QObject(parent), _store(std::move(store)) {
    // The task runs at once up to its first suspension, while nobody can be connected to
    // stateChanged yet. A listener therefore has to read state() when it connects.
    fireAndForget(loadCategories(), kTag);
}

CategoryBudgetSettingsViewModel::~CategoryBudgetSettingsViewModel() { dispose(); }

QString CategoryBudgetSettingsViewModel::ledgerScope() const { return _store->ledgerScope(); }

void CategoryBudgetSettingsViewModel::setState(CategoryBudgetSettingsUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

// Builds a new loaded state, so the fields besides the list and the message return to their
// defaults, which the equality of the loaded state counts on. The arguments come by value because
// callers pass parts of the current state, which setState() then replaces.
void CategoryBudgetSettingsViewModel::publishItems(QList<CategoryBudgetItem> items,
                                                   std::optional<QString> saveErrorMessage) {
    CategoryBudgetSettingsLoaded loaded;
    loaded.categories = std::move(items);
    loaded.saveErrorMessage = std::move(saveErrorMessage);
    setState(std::move(loaded));
}

void CategoryBudgetSettingsViewModel::onIntent(const CategoryBudgetSettingsIntent& intent) {
    // An edit accepted after dispose() would miss the flush, which has already run.
    if (_disposed) return;
    if (std::holds_alternative<LoadCategoryBudgets>(intent)) {
        fireAndForget(loadCategories(), kTag);
    } else if (const auto* update = std::get_if<UpdateCategoryBudget>(&intent)) {
        updateBudgetDebounced(update->categoryId, update->budgetAmount);
    } else if (const auto* remove = std::get_if<DeleteCategoryBudget>(&intent)) {
        fireAndForget(deleteBudget(remove->categoryId), kTag);
    } else if (const auto* emoji = std::get_if<UpdateCategoryEmoji>(&intent)) {
        fireAndForget(updateEmoji(emoji->categoryId, emoji->emoji), kTag);
    } else if (std::holds_alternative<ClearCategoryBudgetSaveError>(intent)) {
        clearSaveError();
    }
}

QCoro::Task<void> CategoryBudgetSettingsViewModel::loadCategories() {
    // The guard becomes null when this object is destroyed during a wait. The copied pointer keeps
    // the store alive across the waits on its own.
    QPointer<CategoryBudgetSettingsViewModel> self(this);
    const std::shared_ptr<CategoryStore> store = _store;
    // A loaded list stays on screen while it reloads.
    if (!std::holds_alternative<CategoryBudgetSettingsLoaded>(_state)) setState(CategoryBudgetSettingsLoading{});
    // Set before awaiting, so that overlapping loads seed only once.
    if (!_seedsEnsured) {
        _seedsEnsured = true;
        co_await store->ensureSeeds();
        if (!self || self->_disposed) co_return;
    }
    const Result<QList<Category>> categories = co_await store->getAll(true);
    if (!self || self->_disposed) co_return;
    // Looked up only after the waits: setState() replaces the variant's content, which would leave
    // an earlier pointer into it dangling. A successful reload keeps an error message not yet
    // cleared; a failed one keeps the shown rows and sets its own message.
    const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&_state);
    if (categories.isSuccess()) {
        publishItems(itemsOf(categories.value()), loaded ? loaded->saveErrorMessage : std::nullopt);
    } else if (loaded) {
        publishItems(loaded->categories, categories.message());
    } else {
        setState(CategoryBudgetSettingsError{categories.message()});
    }
}

// Does nothing when the category has no timer. The waiting update is left alone, so the caller has
// to send or drop it.
void CategoryBudgetSettingsViewModel::cancelTimer(const QString& categoryId) {
    const auto timer = _debounceTimers.find(categoryId);
    if (timer == _debounceTimers.end()) return;
    timer->second->stop();
    // The timer may be the one whose timeout is being handled: delete it later.
    timer->second.release()->deleteLater();
    _debounceTimers.erase(timer);
}

// Works on a copy of the list and publishes only when the id is found. The item is copied before
// the change: when a budget goes from 100 to 250, the caller gets the one with 100.
std::optional<CategoryBudgetItem> CategoryBudgetSettingsViewModel::changeShownItem(
    const QString& categoryId, const std::function<void(CategoryBudgetItem&)>& change) {
    const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&_state);
    if (!loaded) return std::nullopt;
    QList<CategoryBudgetItem> items = loaded->categories;
    const int index = indexOf(items, categoryId);
    if (index < 0) return std::nullopt;
    const CategoryBudgetItem before = items[index];
    change(items[index]);
    publishItems(std::move(items), loaded->saveErrorMessage);
    return before;
}

// Each edit starts the wait anew: edits at 0 ms and 200 ms lead to one write at about 500 ms, with
// the second amount. While the list is not loaded nothing changes on screen, but the edit is still
// queued, with "Unknown" as its name for the analytics.
void CategoryBudgetSettingsViewModel::updateBudgetDebounced(const QString& categoryId, std::optional<qint64> amount) {
    cancelTimer(categoryId);
    // What is shown already holds an edit of this category that still waits.
    const std::optional<CategoryBudgetItem> shown =
        changeShownItem(categoryId, [&](CategoryBudgetItem& item) { item.budgetAmount = amount; });
    const QString name = shown ? shown->name : QStringLiteral("Unknown");
    const std::optional<qint64> previous = shown ? shown->budgetAmount : std::nullopt;
    PendingUpdate update{categoryId, amount, name, !previous || *previous == 0};
    // Replaced in place, so a category keeps the position of its first waiting edit: edits of A, B
    // and A again leave A, B, with the newest amount in A.
    const auto waiting = std::find_if(_pendingUpdates.begin(), _pendingUpdates.end(),
                                      [&](const PendingUpdate& pending) { return pending.categoryId == categoryId; });
    if (waiting != _pendingUpdates.end()) {
        *waiting = std::move(update);
    } else {
        _pendingUpdates.push_back(std::move(update));
    }

    std::unique_ptr<Timer> timer = Clock::current().createTimer(this);
    timer->setSingleShot(true);
    // The id is captured by value, as the caller's reference may be gone when the timer fires.
    connect(timer.get(), &Timer::timeout, this, [this, categoryId] {
        cancelTimer(categoryId);
        const auto found = std::find_if(_pendingUpdates.begin(), _pendingUpdates.end(),
                                        [&](const PendingUpdate& pending) { return pending.categoryId == categoryId; });
        if (found == _pendingUpdates.end()) return;
        PendingUpdate due = std::move(*found);
        // Taken out before the write starts, so that a dispose() during the write does not send
        // the same edit again.
        _pendingUpdates.erase(found);
        fireAndForget(persistBudget(std::move(due)), kTag);
    });
    timer->start(kDebounceMs);
    _debounceTimers[categoryId] = std::move(timer);
}

// Takes the update by value, since a coroutine must own what it reads after a suspension. The list
// that a successful write returns is not published, because the change is already on screen. If
// this object is disposed meanwhile, the result is neither reported nor logged.
QCoro::Task<void> CategoryBudgetSettingsViewModel::persistBudget(PendingUpdate update) {
    QPointer<CategoryBudgetSettingsViewModel> self(this);
    const std::shared_ptr<CategoryStore> store = _store;
    const Result<QList<Category>> written = co_await store->updateBudget(update.categoryId, update.budgetAmount);
    if (!self || self->_disposed) co_return;
    if (written.isFailure()) {
        co_await revertWithError(written.message());
        co_return;
    }
    // Removing a budget is no event.
    if (update.budgetAmount && *update.budgetAmount > 0) {
        AnalyticsService::instance().logCategoryBudgetSet(update.categoryName, *update.budgetAmount, update.isFirstTime,
                                                          store->ledgerScope());
    }
}

QCoro::Task<void> CategoryBudgetSettingsViewModel::deleteBudget(QString categoryId) {
    // An edit of this category that still waits is dropped: only the removal is stored.
    cancelTimer(categoryId);
    std::erase_if(_pendingUpdates, [&](const PendingUpdate& pending) { return pending.categoryId == categoryId; });
    // Nothing is stored while the list is not loaded.
    const std::optional<CategoryBudgetItem> shown =
        changeShownItem(categoryId, [](CategoryBudgetItem& item) { item.budgetAmount.reset(); });
    if (!shown) co_return;
    const QString name = shown->name;
    PendingUpdate removal{categoryId, std::nullopt, name, false};
    co_await persistBudget(std::move(removal));
}

QCoro::Task<void> CategoryBudgetSettingsViewModel::updateEmoji(QString categoryId, QString emoji) {
    QPointer<CategoryBudgetSettingsViewModel> self(this);
    const std::shared_ptr<CategoryStore> store = _store;
    const std::optional<CategoryBudgetItem> shown =
        changeShownItem(categoryId, [&](CategoryBudgetItem& item) { item.emoji = emoji; });
    if (!shown) co_return;
    const QString name = shown->name;
    // The store's update takes the name along with the icon, so the shown name is passed on
    // unchanged.
    const Result<QList<Category>> written = co_await store->update(categoryId, name, emoji);
    if (!self || self->_disposed) co_return;
    if (written.isFailure()) co_await revertWithError(written.message());
}

QCoro::Task<void> CategoryBudgetSettingsViewModel::revertWithError(QString message) {
    QPointer<CategoryBudgetSettingsViewModel> self(this);
    const std::shared_ptr<CategoryStore> store = _store;
    // If this read fails too, the rows stay as they are shown and only the message is added.
    const Result<QList<Category>> fresh = co_await store->getAll(true);
    if (!self || self->_disposed) co_return;
    const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&_state);
    if (!loaded) co_return;
    // The write's message, not the reload's: that is what the user tried.
    publishItems(fresh.isSuccess() ? itemsOf(fresh.value()) : loaded->categories, message);
}

void CategoryBudgetSettingsViewModel::clearSaveError() {
    const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&_state);
    if (!loaded || !loaded->saveErrorMessage) return;
    publishItems(loaded->categories, std::nullopt);
}

void CategoryBudgetSettingsViewModel::dispose() {
    if (_disposed) return;
    // Set before anything else, so that the later call from the destructor returns at once and
    // coroutines that resume afterwards stop.
    _disposed = true;
    std::vector<PendingUpdate> pending = std::move(_pendingUpdates);
    _pendingUpdates.clear();
    for (auto& [id, timer] : _debounceTimers) timer->stop();
    _debounceTimers.clear();
    for (const PendingUpdate& update : pending) {
        // Holds the store by value: this object is gone before the write ends.
        fireAndForget(
            [](std::shared_ptr<CategoryStore> store, QString id, std::optional<qint64> amount) -> QCoro::Task<void> {
                // The lambda captures nothing on purpose: captures live in the temporary lambda
                // object, which is gone when the coroutine resumes, while parameters are copied
                // into the coroutine's own frame.
                co_await store->updateBudget(id, amount);
            }(_store, update.categoryId, update.budgetAmount),
            kTag);
    }
}

const FamilyProvider<CategoryBudgetSettingsViewModel, LedgerRef> categoryBudgetSettingsViewModelProvider{
    [](Ref& ref, const LedgerRef& ledger) {
        auto viewModel = std::make_shared<CategoryBudgetSettingsViewModel>(ref.watch(categoryStoreProvider(ledger)));
        // The weak pointer keeps this hook from holding the view model alive. Calling dispose()
        // here flushes the waiting edits on release, even if someone else still holds the view
        // model.
        ref.onDispose([weak = std::weak_ptr<CategoryBudgetSettingsViewModel>(viewModel)] {
            if (const auto alive = weak.lock()) alive->dispose();
        });
        return viewModel;
    },
    QStringLiteral("categoryBudgetSettingsViewModelProvider"), /*autoDispose=*/true};

}  // namespace quillet
