#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/category_budget_entity.h"
#include "models/category.h"
#include "models/fixed_expense.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// One ledger's budget settings as the basic budget screen shows them.
struct BasicBudgetSnapshot {
    qint64 monthlyBudget = 0;  // 0: none set
    qint64 income = 0;
    int startDay = 1;
    bool useLastDayOfMonth = false;
    BudgetMode mode = BudgetMode::monthly;  // monthly whenever there is no budget
    std::optional<qint64> dailySeedAmount;  // none whenever there is no budget
    std::optional<QStringList> includedCategoryIds;  // none: every category

    bool hasBudget() const { return monthlyBudget > 0; }
    bool operator==(const BasicBudgetSnapshot&) const = default;
};

// What the basic budget screen saves; the store takes it as it comes.
struct BasicBudgetSaveRequest {
    qint64 amount = 0;  // 0 or less turns the budget off
    BudgetMode mode = BudgetMode::monthly;
    std::optional<qint64> dailySeedAmount;  // ignored in monthly mode
    int startDay = 1;
    bool useLastDayOfMonth = false;
    std::optional<QStringList> includedCategoryIds;  // none or empty: every category
    qint64 income = 0;
};

// The basic budget of one ledger: the personal one over the local tables,
// a shared one over the backend.
class BasicBudgetStore {
public:
    virtual ~BasicBudgetStore() = default;

    virtual QCoro::Task<Result<BasicBudgetSnapshot>> load() = 0;
    // Writes the record, then a settings row that applies from the start of
    // the current cycle under the start day just saved.
    virtual QCoro::Task<VoidResult> save(BasicBudgetSaveRequest request) = 0;
    virtual QCoro::Task<VoidResult> clear() = 0;
    virtual QCoro::Task<Result<QList<Category>>> getCategories() = 0;
    virtual QCoro::Task<Result<QList<FixedExpense>>> getFixedExpenses() = 0;
    virtual QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets() = 0;
};

}  // namespace quillet
