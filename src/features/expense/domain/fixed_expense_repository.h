#pragma once

#include "base/result.h"
#include "models/fixed_expense.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// The personal fixed-expense templates. Never throws; failures carry English
// messages.
class FixedExpenseRepository {
public:
    virtual ~FixedExpenseRepository() = default;

    virtual Result<QList<FixedExpense>> getActiveOnly() = 0;
    virtual Result<QList<FixedExpense>> getAll() = 0;
    // The switched-off ones among getAll(), in its order.
    virtual Result<QList<FixedExpense>> getInactiveOnly() = 0;
    virtual Result<std::optional<FixedExpense>> getById(const QString& id) = 0;
    virtual Result<void> save(const FixedExpense& fixedExpense) = 0;
    // "Fixed expense not found for update" when no live template has the id.
    virtual Result<void> update(const FixedExpense& fixedExpense) = 0;
    // "Fixed expense not found for deletion" when no live template has the id.
    virtual Result<void> remove(const QString& id) = 0;
};

}  // namespace quillet
