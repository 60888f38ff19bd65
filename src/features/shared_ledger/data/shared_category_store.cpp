/*
 * Adapts the shared category repository to the plain Category type for one fixed group. Reads and
 * writes are forwarded with the stored group id. A successful write then calls the change
 * callback, and all writes but reordering also return the list reloaded from the mirror. A failed
 * write passes on its message and notifies nobody.
 */
#include "features/shared_ledger/data/shared_category_store.h"

#include "features/shared_ledger/data/shared_category_repository.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// Both callbacks may be empty: they are tested before each call.
SharedCategoryStore::SharedCategoryStore(std::shared_ptr<SharedCategoryRepository> repository, QString groupId,
                                         QList<DefaultCategory> seeds, CurrentUser currentUser,
                                         std::function<void()> onChanged)
    : _repository(std::move(repository)),
      _groupId(std::move(groupId)),
      _seeds(std::move(seeds)),
      _currentUser(std::move(currentUser)),
      _onChanged(std::move(onChanged)) {}

QList<Category> SharedCategoryStore::toCategories(const QList<SharedCategory>& categories) {
    QList<Category> converted;
    converted.reserve(categories.size());
    for (const SharedCategory& shared : categories) {
        Category category;
        category.id = shared.id;
        category.name = shared.name;
        category.emoji = shared.emoji;
        category.sortOrder = shared.sortOrder;
        category.isDefault = shared.isDefault;
        category.budgetAmount = shared.budgetAmount;
        converted.append(std::move(category));
    }
    return converted;
}

QCoro::Task<Result<QList<Category>>> SharedCategoryStore::getAll(bool refresh) {
    const Result<QList<SharedCategory>> loaded = co_await _repository->getCategories(_groupId, refresh);
    // The success types differ, so the Failure is built anew from the message text alone.
    if (loaded.isFailure()) co_return Failure(loaded.message());
    co_return Success<QList<Category>>{toCategories(loaded.value())};
}

// The mirror was just brought up to date by the write: no refresh.
QCoro::Task<Result<QList<Category>>> SharedCategoryStore::reloadAndNotify() {
    Result<QList<Category>> reloaded = co_await getAll(false);
    // Called even when the reload failed, because the write itself has already gone through.
    if (_onChanged) _onChanged();
    co_return reloaded;
}

// Holds the written result by reference across a suspension, which works because each caller keeps
// it as a local and awaits this at once.
template <typename T>
QCoro::Task<Result<QList<Category>>> SharedCategoryStore::afterWrite(const Result<T>& written) {
    if (written.isFailure()) co_return Failure(written.message());
    co_return co_await reloadAndNotify();
}

QCoro::Task<Result<QList<Category>>> SharedCategoryStore::add(QString name, QString icon) {
    // The repository expects the icon before the group and the name. All three are strings, so the
    // compiler would not notice a wrong order.
    const Result<SharedCategory> written = co_await _repository->addCategory(icon, _groupId, name);
    co_return co_await afterWrite(written);
}

QCoro::Task<Result<QList<Category>>> SharedCategoryStore::update(QString id, QString name, QString icon) {
    const Result<SharedCategory> written = co_await _repository->updateCategory(id, icon, _groupId, name);
    co_return co_await afterWrite(written);
}

QCoro::Task<Result<QList<Category>>> SharedCategoryStore::updateBudget(QString id, std::optional<qint64> amount) {
    // No amount, or 0, removes the budget.
    const Result<SharedCategory> written = co_await _repository->updateCategoryBudget(amount, id, _groupId);
    co_return co_await afterWrite(written);
}

// Sends the ids in list order without the default category, whose place is fixed. There is no
// reload here, only the callback, as the caller gets no list back.
QCoro::Task<Result<void>> SharedCategoryStore::reorder(QList<Category> categories) {
    QStringList ids;
    for (const Category& category : categories)
        if (!category.isDefault) ids << category.id;
    const Result<QList<SharedCategory>> written = co_await _repository->reorderCategories(_groupId, ids);
    if (written.isFailure()) co_return Failure(written.message());
    if (_onChanged) _onChanged();
    co_return Success<void>{};
}

QCoro::Task<Result<QList<Category>>> SharedCategoryStore::remove(QString id, QString targetId) {
    // Always asks for the moving delete, so a valid targetId is needed even when no expense is
    // linked; an empty one or the id itself is refused.
    const Result<void> written = co_await _repository->deleteCategoryMovingExpenses(id, _groupId, targetId);
    co_return co_await afterWrite(written);
}

QCoro::Task<Result<int>> SharedCategoryStore::countLinkedExpenses(QString id) {
    co_return co_await _repository->countLinkedExpenses(id, _groupId);
}

// Seeding is best effort: the outcome is dropped, so a caller cannot tell a failure from a group
// that needed no seeds. Without a user callback the repository receives no user id.
QCoro::Task<void> SharedCategoryStore::ensureSeeds() {
    const std::optional<QString> user = _currentUser ? _currentUser() : std::nullopt;
    const Result<QList<SharedCategory>> ignored = co_await _repository->ensureSeedCategories(user, _groupId, _seeds, true);
    Q_UNUSED(ignored);
}

}  // namespace quillet
