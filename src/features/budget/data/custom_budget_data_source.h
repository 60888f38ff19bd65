#pragma once

#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_source.h"

#include <QList>

#include <optional>

namespace quillet {

// The rows of `custom_budgets` on the shared connection. Database errors
// reach the caller; a synchronised row without an id or a readable start
// date is skipped with a log line. Every write marks the row dirty with its
// `updated_at` and hands it to the push target without waiting, so a push
// lost with the process is sent by the next synchronisation.
class CustomBudgetDataSource : public CustomBudgetSource {
public:
    // The live budgets, oldest `created_at` first.
    QList<CustomBudgetEntity> getAll() override;
    std::optional<CustomBudgetEntity> getById(const QString& id) override;
    void insert(const CustomBudgetEntity& budget) override;
    // Changes the live row of that id; pushes only when a row changed, so a
    // budget deleted meanwhile is not brought back on the backend.
    int update(const CustomBudgetEntity& budget) override;
    // Sets `deleted_at`; the budget id is its cloud id.
    int softDelete(const QString& id) override;
};

}  // namespace quillet
