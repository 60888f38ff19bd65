#pragma once

#include "features/budget/domain/budget_entity.h"

#include <optional>

namespace quillet {

// The budget record in `budgets` on the shared connection. Database errors
// reach the caller; pushes run without being awaited and go to the backend
// as the user's one budget record.
class BudgetDataSource {
public:
    // The live row with the greatest id.
    std::optional<BudgetEntity> getCurrent();
    // Inserts the record dirty, created and updated now; returns the new id.
    qint64 insert(const BudgetEntity& budget);
    // Rows changed; 0 without an id, and then nothing is written or pushed.
    int update(const BudgetEntity& budget);
};

}  // namespace quillet
