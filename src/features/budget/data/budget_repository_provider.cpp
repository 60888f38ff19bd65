/*
 * Ties the budget repository interface to its implementation over the local tables, handing it the
 * expense table's earliest date as a function to call instead of a value read at creation.
 */
#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_data_source.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

// The earliest live expense that counts for the budget.
std::optional<QDateTime> earliestBudgetExpenseDate() {
    const std::optional<ExpenseDateRange> range = ExpenseDataSource().getExpenseDateRange(true);
    if (!range) return std::nullopt;
    return range->minDate;
}

}  // namespace

const Provider<BudgetRepository> budgetRepositoryProvider{
    [](Ref&) -> std::shared_ptr<BudgetRepository> { return std::make_shared<BudgetRepositoryImpl>(earliestBudgetExpenseDate); },
    QStringLiteral("budgetRepositoryProvider")};

}  // namespace quillet
