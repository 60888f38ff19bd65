#pragma once

#include "features/expense/domain/expense_aggregates.h"

#include <QList>

namespace quillet {

class Database;

// The local store's sums per bucket and category of the expenses that count
// toward the budget (ExpenseDataSource::getCategorySumsByBuckets).
class CategoryBucketSumQuery {
public:
    static QList<CategoryBucketSum> read(Database& database, const QList<ExpenseDateBucket>& buckets);
};

}  // namespace quillet
