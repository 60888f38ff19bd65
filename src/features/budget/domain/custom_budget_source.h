#pragma once

#include "features/budget/domain/custom_budget_entity.h"

#include <QList>

#include <memory>
#include <optional>

namespace quillet {

// The stored custom budgets, as the custom budget service reads and writes them.
class CustomBudgetSource {
public:
    virtual ~CustomBudgetSource() = default;

    // The live budgets, oldest `created_at` first.
    virtual QList<CustomBudgetEntity> getAll() = 0;
    virtual std::optional<CustomBudgetEntity> getById(const QString& id) = 0;
    virtual void insert(const CustomBudgetEntity& budget) = 0;
    // Changes the live budget of that id; the number of rows changed.
    virtual int update(const CustomBudgetEntity& budget) = 0;
    virtual int softDelete(const QString& id) = 0;
};

// The budgets in the local table. Bound in data/budget_providers.cpp.
std::shared_ptr<CustomBudgetSource> localCustomBudgetSource();

}  // namespace quillet
