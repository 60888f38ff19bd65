/*
 * Binds one fixed group id to two repositories and forwards each call to them, so callers never
 * pass the group. Category reads and edits go to the category repository, and the usage count goes
 * to the income repository. No list is kept here, so a caller sees the effect of an edit by
 * calling getAll again.
 */
#include "features/shared_ledger/data/shared_income_category_store.h"

#include "features/shared_ledger/domain/shared_income_repository.h"

#include <qcoro/qcorotask.h>

namespace quillet {

SharedIncomeCategoryStore::SharedIncomeCategoryStore(std::shared_ptr<SharedIncomeCategoryRepository> categories,
                                                     std::shared_ptr<SharedIncomeRepository> incomes, QString groupId,
                                                     QList<DefaultCategory> seeds, UserIdFunction signedInUserId)
    : _categories(std::move(categories)),
      _incomes(std::move(incomes)),
      _groupId(std::move(groupId)),
      _seeds(std::move(seeds)),
      _signedInUserId(std::move(signedInUserId)) {}

QCoro::Task<Result<QList<IncomeCategory>>> SharedIncomeCategoryStore::getAll(bool refresh) {
    const Result<QList<SharedIncomeCategory>> shared = co_await _categories->getCategories(_groupId, refresh);
    if (shared.isFailure()) co_return Failure(shared.message());
    QList<IncomeCategory> categories;
    categories.reserve(shared.value().size());
    // The braces fill IncomeCategory by position, so a change to its member order must be matched
    // here. The repository's order is kept.
    for (const SharedIncomeCategory& category : shared.value())
        categories.append(IncomeCategory{category.id, category.name, category.iconName, category.sortOrder, category.isSeed});
    co_return Success<QList<IncomeCategory>>{std::move(categories)};
}

QCoro::Task<Result<void>> SharedIncomeCategoryStore::add(QString name) {
    const Result<SharedIncomeCategory> added = co_await _categories->addCategory(_groupId, std::move(name));
    if (added.isFailure()) co_return Failure(added.message());
    co_return ok();
}

QCoro::Task<Result<void>> SharedIncomeCategoryStore::rename(IncomeCategory category, QString newName) {
    // Just the id of the passed category is used; its other fields may be stale without effect.
    const Result<SharedIncomeCategory> renamed = co_await _categories->renameCategory(category.id, _groupId, std::move(newName));
    if (renamed.isFailure()) co_return Failure(renamed.message());
    co_return ok();
}

QCoro::Task<Result<void>> SharedIncomeCategoryStore::remove(QString id) {
    co_return co_await _categories->deleteCategory(std::move(id), _groupId);
}

QCoro::Task<Result<int>> SharedIncomeCategoryStore::countIncomesUsing(QString id) {
    co_return co_await _incomes->countByCategoryId(std::move(id), _groupId);
}

QCoro::Task<void> SharedIncomeCategoryStore::ensureSeeds() {
    // The user is looked up on each call, so a later sign-in counts. Calling an empty
    // std::function would throw, hence the test first.
    const std::optional<QString> userId = _signedInUserId ? _signedInUserId() : std::nullopt;
    (void)co_await _categories->ensureSeedCategories(userId, _groupId, _seeds);
}

}  // namespace quillet
