#pragma once

#include "features/expense/domain/expense_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal expenses in the local `expenses` table, over the connection
// that start-up opened.
class ExpenseRepositoryImpl : public ExpenseRepository {
public:
    Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) override;
};

// The personal ExpenseRepository.
extern const Provider<ExpenseRepository> expenseRepositoryProvider;

}  // namespace quillet
