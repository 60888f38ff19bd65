#pragma once

#include "base/result.h"
#include "models/income.h"

#include <QString>

namespace quillet {

// The personal ledger's incomes. Never throws.
class IncomeRepository {
public:
    virtual ~IncomeRepository() = default;

    // Inserts the income; an empty id becomes a new random UUID, which is
    // also its cloud id. The id; "Failed to save income: " and the error.
    virtual Result<QString> save(const Income& income) = 0;
};

}  // namespace quillet
