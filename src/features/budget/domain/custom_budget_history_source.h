#pragma once

#include "features/budget/domain/custom_budget_history_entity.h"

#include <QList>

#include <memory>

namespace quillet {

// The stored history of the custom budgets' amounts, as the custom budget
// service reads and writes it.
class CustomBudgetHistorySource {
public:
    virtual ~CustomBudgetHistorySource() = default;

    // The budget's live rows by `effective_from`, then `created_at`, then id.
    virtual QList<CustomBudgetHistoryEntity> getHistoryForBudget(const QString& budgetId) = 0;
    // The new row's id.
    virtual qint64 save(const CustomBudgetHistoryEntity& entry) = 0;
    virtual int softDeleteAllForBudget(const QString& budgetId) = 0;
};

// The history in the local table. Bound in data/budget_providers.cpp.
std::shared_ptr<CustomBudgetHistorySource> localCustomBudgetHistorySource();

}  // namespace quillet
