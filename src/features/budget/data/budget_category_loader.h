#pragma once

#include "base/result.h"
#include "models/category.h"

#include <QList>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryService;

// The personal categories in their order as the budget stores answer them;
// any error is "Failed to load categories: " followed by its text.
QCoro::Task<Result<QList<Category>>> loadBudgetCategories(CategoryService& categories);

}  // namespace quillet
