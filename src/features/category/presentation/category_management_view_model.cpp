/*
 * Keeps the whole page as one state value and replaces it at each step of an action, emitting
 * stateChanged every time. send starts onIntent, which copies the loaded page and hands that copy
 * to the coroutine for the action. The coroutine checks the input, awaits the store and then
 * publishes either the copy with an error message or a new page built from the store's answer.
 * Intents other than LoadCategories are dropped until a load has succeeded, so the provider sends
 * that one first.
 */
#include "features/category/presentation/category_management_view_model.h"

#include "base/fire_and_forget.h"
#include "features/category/data/category_store_provider.h"
#include "features/category/domain/category_store.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kCategoryManagementViewModelEnterName = QStringLiteral("Please enter a category name");
const QString kCategoryManagementViewModelNameExists = QStringLiteral("Category name already exists");

// Compares exactly, so "Food" and "food" count as two names; callers trim the name first. exceptId
// leaves out the category being edited, which would otherwise clash with itself.
bool hasName(const QList<Category>& categories, const QString& name, const QString& exceptId = {}) {
    for (const Category& category : categories)
        if (category.name == name && category.id != exceptId) return true;
    return false;
}

// Carries nothing over from the previous page: an open dialog, an error or a processing mark has
// to be copied from an older state to survive, and here none is.
CategoryManagementLoaded freshLoaded(QList<Category> categories, std::optional<QString> successMessage = {}) {
    CategoryManagementLoaded loaded;
    loaded.categories = std::move(categories);
    loaded.successMessage = std::move(successMessage);
    return loaded;
}

}  // namespace

CategoryManagementViewModel::CategoryManagementViewModel(std::shared_ptr<CategoryStore> store, QObject* parent)
    : QObject(parent), _store(std::move(store)) {}

// The new state is in place before the signal, so a slot that calls state() sees it. Pointers into
// the old _state must not be used after this call.
void CategoryManagementViewModel::setState(CategoryManagementUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

void CategoryManagementViewModel::send(const CategoryManagementIntent& intent) {
    fireAndForget(onIntent(intent), QStringLiteral("CategoryManagementViewModel"));
}

// Takes the intent by value because the coroutine can outlive the caller's object, such as the
// temporary LoadCategories in the provider. The get_if pointers below point into this copy and
// stay valid across the awaits.
QCoro::Task<void> CategoryManagementViewModel::onIntent(CategoryManagementIntent intent) {
    if (std::holds_alternative<LoadCategories>(intent)) {
        co_await load();
        co_return;
    }
    const auto* current = std::get_if<CategoryManagementLoaded>(&_state);
    if (!current) co_return;
    // A copy is needed here, since the first setLoaded replaces the variant that current points
    // into.
    CategoryManagementLoaded start = *current;
    // A second confirm (Enter twice, a double click) while the store works
    // must not add, change or delete a second time.
    const bool storeCall = std::holds_alternative<AddCategory>(intent) || std::holds_alternative<UpdateCategory>(intent) ||
                           std::holds_alternative<DeleteCategory>(intent) ||
                           std::holds_alternative<OpenDeleteDialog>(intent) ||
                           std::holds_alternative<ReorderCategories>(intent);
    if (storeCall && start.isProcessing) co_return;
    CategoryManagementLoaded next = start;
    if (std::holds_alternative<OpenAddDialog>(intent)) {
        // The dialog opens without messages left from an earlier action; closing it, below, leaves
        // the messages as they are.
        next.showAddDialog = true;
        next.errorMessage.reset();
        next.successMessage.reset();
        setLoaded(next);
    } else if (std::holds_alternative<CloseAddDialog>(intent)) {
        next.showAddDialog = false;
        setLoaded(next);
    } else if (const auto* edit = std::get_if<OpenEditDialog>(&intent)) {
        next.editingCategory = edit->category;
        next.errorMessage.reset();
        next.successMessage.reset();
        setLoaded(next);
    } else if (std::holds_alternative<CloseEditDialog>(intent)) {
        next.editingCategory.reset();
        setLoaded(next);
    } else if (std::holds_alternative<CloseDeleteDialog>(intent)) {
        next.deleteInfo.reset();
        setLoaded(next);
    } else if (const auto* open = std::get_if<OpenDeleteDialog>(&intent)) {
        co_await openDeleteDialog(start, open->category);
    } else if (const auto* addIntent = std::get_if<AddCategory>(&intent)) {
        co_await add(start, *addIntent);
    } else if (const auto* updateIntent = std::get_if<UpdateCategory>(&intent)) {
        co_await update(start, *updateIntent);
    } else if (const auto* deleteIntent = std::get_if<DeleteCategory>(&intent)) {
        co_await remove(start, *deleteIntent);
    } else if (const auto* reorderIntent = std::get_if<ReorderCategories>(&intent)) {
        co_await reorder(start, *reorderIntent);
    }
}

QCoro::Task<void> CategoryManagementViewModel::load() {
    // The view model can be destroyed while the store works. The QPointer then turns null, and
    // each await is followed by a check before a member is touched.
    QPointer<CategoryManagementViewModel> self(this);
    // The local shared_ptr keeps the store alive until the call returns, even if the view model
    // and its _store are gone by then.
    const std::shared_ptr<CategoryStore> store = _store;
    // Set before awaiting, so that a second load never seeds again.
    if (!_seedsEnsured) {
        _seedsEnsured = true;
        co_await store->ensureSeeds();
        if (!self) co_return;
    }
    const Result<QList<Category>> categories = co_await store->getAll(true);
    if (!self) co_return;
    if (categories.isFailure()) {
        // The error replaces the loaded page altogether, so from here only another LoadCategories
        // has any effect.
        setState(CategoryManagementError{categories.message()});
        co_return;
    }
    setLoaded(freshLoaded(categories.value()));
}

QCoro::Task<void> CategoryManagementViewModel::openDeleteDialog(CategoryManagementLoaded start, Category category) {
    QPointer<CategoryManagementViewModel> self(this);
    CategoryManagementLoaded next = start;
    // Default categories are refused before the store is asked, so no processing state is shown
    // for them.
    if (category.isDefault) {
        next.errorMessage = QStringLiteral("Default category cannot be deleted");
        setLoaded(next);
        co_return;
    }
    next.isProcessing = true;
    setLoaded(next);
    const std::shared_ptr<CategoryStore> store = _store;
    const Result<int> count = co_await store->countLinkedExpenses(category.id);
    if (!self) co_return;
    // Built from the copy taken before the call, which ends the processing state. On failure
    // deleteInfo is left as it was and only the message is new.
    CategoryManagementLoaded done = start;
    done.isProcessing = false;
    if (count.isFailure()) {
        done.errorMessage = count.message();
    } else {
        // The count decides what the dialog shows: with 3 linked expenses it offers a category to
        // move them to, with 0 it only asks for confirmation.
        done.deleteInfo = CategoryDeleteInfo{category, count.value()};
        done.errorMessage.reset();
        done.successMessage.reset();
    }
    setLoaded(done);
}

QCoro::Task<void> CategoryManagementViewModel::add(CategoryManagementLoaded start, AddCategory intent) {
    QPointer<CategoryManagementViewModel> self(this);
    // The trimmed name is used for the check, the store and analytics alike: " Cafe " becomes
    // "Cafe", and a name of spaces only is refused as empty.
    const QString name = intent.name.trimmed();
    CategoryManagementLoaded next = start;
    if (name.isEmpty() || hasName(start.categories, name)) {
        next.errorMessage = name.isEmpty() ? kCategoryManagementViewModelEnterName : kCategoryManagementViewModelNameExists;
        setLoaded(next);
        co_return;
    }
    next.isProcessing = true;
    next.errorMessage.reset();
    setLoaded(next);
    const std::shared_ptr<CategoryStore> store = _store;
    const Result<QList<Category>> categories = co_await store->add(name, intent.icon);
    if (!self) co_return;
    if (categories.isFailure()) {
        // Goes back to the page as it was before the call, including its dialog fields, so the
        // user can correct the input and try again.
        CategoryManagementLoaded failed = start;
        failed.isProcessing = false;
        failed.errorMessage = categories.message();
        setLoaded(failed);
        co_return;
    }
    // Logged only after the store has accepted the category, with the trimmed name.
    AnalyticsService::instance().logCategoryCreated(name, store->ledgerScope());
    setLoaded(freshLoaded(categories.value(), QStringLiteral("Category added")));
}

QCoro::Task<void> CategoryManagementViewModel::update(CategoryManagementLoaded start, UpdateCategory intent) {
    QPointer<CategoryManagementViewModel> self(this);
    const QString name = intent.name.trimmed();
    CategoryManagementLoaded next = start;
    // The category's own id is excepted, so changing just the icon under an unchanged name passes.
    if (name.isEmpty() || hasName(start.categories, name, intent.id)) {
        next.errorMessage = name.isEmpty() ? kCategoryManagementViewModelEnterName : kCategoryManagementViewModelNameExists;
        setLoaded(next);
        co_return;
    }
    next.isProcessing = true;
    next.errorMessage.reset();
    setLoaded(next);
    // Collected from the category the edit dialog was opened with. Renaming "Cafe" to "Coffee"
    // with the same icon gives just "name"; with no editingCategory the list stays empty.
    QStringList changed;
    if (start.editingCategory) {
        if (start.editingCategory->name != name) changed << QStringLiteral("name");
        if (start.editingCategory->emoji != intent.icon) changed << QStringLiteral("emoji");
    }
    const std::shared_ptr<CategoryStore> store = _store;
    const Result<QList<Category>> categories = co_await store->update(intent.id, name, intent.icon);
    if (!self) co_return;
    if (categories.isFailure()) {
        CategoryManagementLoaded failed = start;
        failed.isProcessing = false;
        failed.errorMessage = categories.message();
        setLoaded(failed);
        co_return;
    }
    AnalyticsService::instance().logCategoryEdited(name, changed, store->ledgerScope());
    setLoaded(freshLoaded(categories.value(), QStringLiteral("Category updated")));
}

QCoro::Task<void> CategoryManagementViewModel::remove(CategoryManagementLoaded start, DeleteCategory intent) {
    QPointer<CategoryManagementViewModel> self(this);
    std::optional<QString> target = intent.targetId;
    // The target is looked for in three steps: the one in the intent, the store's default for this
    // list, then the first category other than the deleted one.
    if (!target) target = CategoryStore::defaultMoveTargetId(start.categories, intent.id);
    if (!target) {
        for (const Category& category : start.categories) {
            if (category.id != intent.id) {
                target = category.id;
                break;
            }
        }
    }
    CategoryManagementLoaded next = start;
    if (!target) {
        // Reached when no step found a target, as when the deleted category is the only one. The
        // store's remove needs a target even if no expenses are linked.
        next.errorMessage = QStringLiteral("No category to move expenses to");
        setLoaded(next);
        co_return;
    }
    next.isProcessing = true;
    next.errorMessage.reset();
    setLoaded(next);
    const std::shared_ptr<CategoryStore> store = _store;
    const Result<QList<Category>> categories = co_await store->remove(intent.id, *target);
    if (!self) co_return;
    if (categories.isFailure()) {
        CategoryManagementLoaded failed = start;
        failed.isProcessing = false;
        failed.errorMessage = categories.message();
        setLoaded(failed);
        co_return;
    }
    // The name is taken from the list saved before the deletion; "Unknown" stays when that list
    // does not hold the id.
    std::optional<QString> name = QStringLiteral("Unknown");
    for (const Category& category : start.categories)
        if (category.id == intent.id) name = category.name;
    AnalyticsService::instance().logCategoryDeleted(name, store->ledgerScope());
    setLoaded(freshLoaded(categories.value(), QStringLiteral("Category deleted")));
}

QCoro::Task<void> CategoryManagementViewModel::reorder(CategoryManagementLoaded start, ReorderCategories intent) {
    QPointer<CategoryManagementViewModel> self(this);
    // Both indexes count within the custom categories alone, not within the full list.
    QList<Category> custom = start.customCategories();
    if (intent.oldIndex < 0 || intent.oldIndex >= custom.size()) co_return;
    const Category moved = custom.takeAt(intent.oldIndex);
    // newIndex applies to the list after the item has been taken out: moving 0 to 2 in A, B, C
    // leaves B, C and gives B, C, A. The clamp turns a larger index into the end and a negative
    // one into the start.
    custom.insert(std::clamp(intent.newIndex, 0, int(custom.size())), moved);
    CategoryManagementLoaded next = start;
    next.categories = custom + start.defaultCategories();
    // Shown at once, before the store answers.
    setLoaded(next);
    const std::shared_ptr<CategoryStore> store = _store;
    const Result<void> stored = co_await store->reorder(next.categories);
    if (!self) co_return;
    // Puts the old order back. On success nothing more is published, since the page already shows
    // the new order.
    if (stored.isFailure()) setLoaded(start);
}

const FamilyProvider<CategoryManagementViewModel, LedgerRef> categoryManagementViewModelProvider{
    [](Ref& ref, const LedgerRef& ledger) {
        auto viewModel = std::make_shared<CategoryManagementViewModel>(ref.watch(categoryStoreProvider(ledger)));
        // Starts the load at once without waiting, so the view model is returned while the
        // categories may still be on their way.
        viewModel->send(LoadCategories{});
        return viewModel;
    },
    QStringLiteral("categoryManagementViewModelProvider"), /*autoDispose=*/true};

}  // namespace quillet
