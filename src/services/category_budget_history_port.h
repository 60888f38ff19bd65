#pragma once

#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class RowPushTarget;

// Records in the category budget history that the category's budget became
// `amount` now (none: cleared), handing the row to `pushTarget`. The budget
// feature owns that history: bound in features/budget/data/budget_providers.cpp.
QCoro::Task<void> recordCategoryBudgetChange(RowPushTarget* pushTarget, QString categoryId, std::optional<qint64> amount);

}  // namespace quillet
