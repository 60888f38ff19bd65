#pragma once

#include "base/result.h"

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Counts a group's live expenses in one shared category, for the category
// deletes that must refuse or move them.
class SharedCategoryExpenseCounter {
public:
    virtual ~SharedCategoryExpenseCounter() = default;
    virtual QCoro::Task<Result<int>> countByCategoryId(QString groupId, QString categoryId) = 0;
};

}  // namespace quillet
