#pragma once

#include "features/shared_ledger/domain/shared_category_expense_counter.h"

namespace quillet {

class ExpenseDatabase;

// Counts the live rows of the local `shared_expenses` mirror.
class LocalSharedCategoryExpenseCounter : public SharedCategoryExpenseCounter {
public:
    explicit LocalSharedCategoryExpenseCounter(ExpenseDatabase& database) : _database(database) {}
    QCoro::Task<Result<int>> countByCategoryId(QString groupId, QString categoryId) override;

private:
    ExpenseDatabase& _database;
};

}  // namespace quillet
