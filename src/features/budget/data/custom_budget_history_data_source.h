#pragma once

#include "features/budget/domain/custom_budget_history_entity.h"
#include "features/budget/domain/custom_budget_history_source.h"

#include <QList>

namespace quillet {

// The rows of `custom_budget_history` on the shared connection. Database
// errors reach the caller; a synchronised row without a readable
// `effective_from` is skipped with a log line. Writes mark rows dirty with
// their `updated_at` and hand them to the push target without waiting.
class CustomBudgetHistoryDataSource : public CustomBudgetHistorySource {
public:
    // The budget's live rows by `effective_from`, then `created_at`, then id.
    QList<CustomBudgetHistoryEntity> getHistoryForBudget(const QString& budgetId) override;
    // Inserts the row and pushes it (the push gives it a cloud id); the new id.
    qint64 save(const CustomBudgetHistoryEntity& entry) override;
    // Soft-deletes the budget's live rows. A row the backend knows is deleted
    // there; one whose first push has not given it a cloud id yet is pushed
    // again as deleted, which the push service sends after the running push,
    // so the backend ends with the delete either way.
    int softDeleteAllForBudget(const QString& budgetId) override;
};

}  // namespace quillet
