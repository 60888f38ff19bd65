/*
 * Wraps the category service so that exceptions become Failure values and each new list reaches
 * the notifier. The operations share one path: await the service, publish the list, return it.
 * Publishing comes after the service call, so a failed change leaves the notifier's list as it
 * was. The prefixes of the failure texts matter beyond logging, since the category page picks its
 * translated message by them.
 */
#include "features/category/data/personal_category_store.h"

#include "data/expense_database.h"
#include "services/categories_notifier.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

PersonalCategoryStore::PersonalCategoryStore(CategoryService& service, CategoryExpenseLinks expenses,
                                             CategoriesNotifier* notifier)
    : _service(service), _expenses(expenses), _notifier(notifier) {}

void PersonalCategoryStore::publish(const QList<Category>& categories) {
    // The notifier is held by a QPointer, so once it is destroyed, or if none was given, the list
    // is just not published.
    if (_notifier) _notifier->updateCategories(categories);
}

QCoro::Task<Result<QList<Category>>> PersonalCategoryStore::getAll(bool) {
    try {
        QList<Category> categories = co_await _service.getCategories();
        // Must precede the return, which moves the list away.
        publish(categories);
        co_return Success<QList<Category>>{std::move(categories)};
    } catch (...) {
        // Has to be called inside the catch block, where the exception is still the current one.
        co_return failureFromCurrent(QStringLiteral("Failed to load categories: "));
    }
}

QCoro::Task<Result<QList<Category>>> PersonalCategoryStore::add(QString name, QString icon) {
    try {
        QList<Category> categories = co_await _service.addCategory(name, icon);
        publish(categories);
        co_return Success<QList<Category>>{std::move(categories)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to add category: "));
    }
}

QCoro::Task<Result<QList<Category>>> PersonalCategoryStore::update(QString id, QString name, QString icon) {
    try {
        QList<Category> categories = co_await _service.updateCategory(id, name, icon);
        publish(categories);
        co_return Success<QList<Category>>{std::move(categories)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to update category: "));
    }
}

QCoro::Task<Result<QList<Category>>> PersonalCategoryStore::updateBudget(QString id, std::optional<qint64> amount) {
    try {
        QList<Category> categories = co_await _service.updateCategoryBudget(id, amount);
        publish(categories);
        co_return Success<QList<Category>>{std::move(categories)};
    } catch (...) {
        // Begins with "Failed to update" like the failure of update(), so the page shows the same
        // text for both.
        co_return failureFromCurrent(QStringLiteral("Failed to update category budget: "));
    }
}

QCoro::Task<Result<void>> PersonalCategoryStore::reorder(QList<Category> categories) {
    try {
        co_await _service.reorderCategories(categories);
        // The service returns no list here, so the caller's own is published; a partial list would
        // replace the full one in the notifier.
        publish(categories);
        co_return Success<void>{};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to reorder categories: "));
    }
}

// Runs in three steps: check the target, move the expenses, delete the category. A failure in one
// step keeps the later ones from running.
QCoro::Task<Result<QList<Category>>> PersonalCategoryStore::remove(QString id, QString targetId) {
    if (id == QLatin1String(CategoryService::kOtherCategoryId))
        co_return Failure(QStringLiteral("Default category cannot be deleted"));
    try {
        // Expenses moved to a category that does not exist would be orphaned.
        std::optional<Category> target;
        // A target equal to the category itself is not looked up; it stays empty and is refused
        // like an unknown one.
        if (targetId != id) target = co_await ExpenseDatabase::instance().getCategoryById(targetId);
        if (!target) co_return Failure(QStringLiteral("Failed to delete category: Move target category not found"));
        co_await _expenses.moveLive(id, targetId);
    } catch (...) {
        // Starts with the delete prefix although the move failed, so the page reports a failed
        // deletion.
        co_return failureFromCurrent(QStringLiteral("Failed to delete category: Failed to update category: "));
    }
    try {
        QList<Category> categories = co_await _service.deleteCategory(id);
        publish(categories);
        co_return Success<QList<Category>>{std::move(categories)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to delete category: "));
    }
}

QCoro::Task<Result<int>> PersonalCategoryStore::countLinkedExpenses(QString id) {
    try {
        const int count = co_await _expenses.countLive(id);
        co_return Success<int>{count};
    } catch (...) {
        // The text is fixed and the exception travels beside it, unlike the other failures, which
        // are built from a prefix.
        co_return Failure(QStringLiteral("Failed to fetch expenses by category"), std::current_exception());
    }
}

QCoro::Task<void> PersonalCategoryStore::ensureSeeds() { co_return; }

}  // namespace quillet
