#pragma once

#include "base/result.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>

namespace quillet {

// The personal ledger's expenses. Never throws: every error comes back as a
// Failure.
class ExpenseRepository {
public:
    virtual ~ExpenseRepository() = default;

    // The expenses not soft-deleted from the first moment of `start`'s day up
    // to, not including, the first moment of the day after `end`'s day,
    // newest first. A Failure says "Failed to fetch expenses by date range".
    virtual Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) = 0;
};

}  // namespace quillet
