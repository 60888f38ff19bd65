#pragma once

#include "base/result.h"
#include "models/fixed_expense.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class ExpenseRepository;
class FixedExpenseRepository;

// What the rest of the application does with fixed-expense templates and the
// expenses registered from them. Every operation answers a Result.
class FixedExpenseService {
public:
    // Without an expense repository the linked expenses are left alone.
    FixedExpenseService(std::shared_ptr<FixedExpenseRepository> repository,
                        std::shared_ptr<ExpenseRepository> expenseRepository = nullptr);

    // Validates the name, the amount and the payment day (in that order)
    // before anything is written.
    Result<FixedExpense> addFixedExpense(qint64 amount, std::optional<QString> categoryId, qint64 lastRegisteredMonth,
                                         const QString& name, int paymentDay);
    Result<QList<FixedExpense>> getActiveFixedExpenses();
    Result<std::optional<FixedExpense>> getFixedExpense(const QString& id);
    // The monthly total the daily budget subtracts: active templates that
    // count toward the budget, are not skipped that month and, when the
    // filter is given and not empty, belong to one of its categories.
    Result<qint64> getEffectiveAmountForMonth(int year, int month,
                                              const std::optional<QSet<QString>>& includedCategoryIds = std::nullopt);
    // The number of linked expenses changed (0 without an expense repository
    // or when that update failed).
    Result<int> updateBudgetExclusion(const QString& id, bool excluded);
    // Expenses dated up to today become ordinary ones, later ones go, then
    // the template is deleted (even when the linked expenses could not be handled).
    Result<void> deleteFixedExpense(const QString& id);
    Result<FixedExpense> skipMonth(const QString& id, int year, int month);

private:
    std::shared_ptr<FixedExpenseRepository> _repository;
    std::shared_ptr<ExpenseRepository> _expenseRepository;
};

}  // namespace quillet
