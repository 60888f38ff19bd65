#pragma once

#include "features/budget/data/category_budget_history_entity.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class RowPushTarget;

// The history of category budgets in `category_budget_history`, over the
// shared connection of DatabaseHelper.
class CategoryBudgetHistoryDataSource {
public:
    explicit CategoryBudgetHistoryDataSource(RowPushTarget* pushTarget) : _pushTarget(pushTarget) {}

    // Inserts the row, hands it with its new id to the push target (which
    // pushes without being awaited) and returns the id. Database errors reach
    // the caller.
    QCoro::Task<qint64> save(CategoryBudgetHistoryEntity entity);

private:
    RowPushTarget* _pushTarget;
};

}  // namespace quillet
