#pragma once

#include "features/budget/domain/custom_budget_entity.h"

#include <QList>

#include <optional>

namespace quillet {

// The rows of `custom_budgets` on the shared connection. Database errors
// reach the caller; a synchronised row without an id or a readable start
// date is skipped with a log line. Every write marks the row dirty with its
// `updated_at` and hands it to the push target without waiting, so a push
// lost with the process is sent by the next synchronisation.
class CustomBudgetDataSource {
public:
    // The live budgets, oldest `created_at` first.
    QList<CustomBudgetEntity> getAll();
    std::optional<CustomBudgetEntity> getById(const QString& id);
    void insert(const CustomBudgetEntity& budget);
    // Changes the live row of that id; pushes only when a row changed, so a
    // budget deleted meanwhile is not brought back on the backend.
    int update(const CustomBudgetEntity& budget);
    // Sets `deleted_at`; the budget id is its cloud id.
    int softDelete(const QString& id);
};

}  // namespace quillet
