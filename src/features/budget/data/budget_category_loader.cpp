/*
 * Awaits the category service and turns whatever it throws into a Failure, so callers handle one
 * kind of result. The service is held by reference and must outlive the task.
 */
#include "features/budget/data/budget_category_loader.h"

#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<QList<Category>>> loadBudgetCategories(CategoryService& categories) {
    try {
        const QList<Category> loaded = co_await categories.getCategories();
        co_return Success<QList<Category>>{loaded};
    } catch (...) {
        co_return Failure(QStringLiteral("Failed to load categories: ") + describeException(std::current_exception()));
    }
}

}  // namespace quillet
