#pragma once

#include <QDateTime>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryService;

// Category budgets count from their history's first date, and budgets set
// before the history existed must apply to every month of the ledger. So on
// every start the history is made to begin on 2020-01-01: a history that
// starts later is re-dated whole, and an empty one gets one row per
// category that has a budget. Errors are logged; start-up goes on.
QCoro::Task<void> migrateCategoryBudgetHistory(CategoryService& categoryService);

// 2020-01-01 00:00 local time.
QDateTime categoryBudgetHistoryReferenceDate();

}  // namespace quillet
