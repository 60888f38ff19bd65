#pragma once

#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/category_budget_entity.h"
#include "models/category.h"
#include "models/fixed_expense.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// The ledger's basic budget as the settings screen shows it. The category
// budgets, fixed expenses and categories arrive after the rest.
struct BudgetSettingsLoaded {
    qint64 income = 0;
    qint64 monthlyBudget = 0;  // one cycle's amount; 0 or less: no budget
    double percentage = 0.0;   // share of the income; 0 without an income
    QList<CategoryBudgetEntity> categoryBudgets;
    bool isCategoryBudgetsLoading = true;
    QList<FixedExpense> fixedExpenses;
    int startDay = 1;
    bool useLastDayOfMonth = false;
    BudgetAmountInputMode inputMode = BudgetAmountInputMode::monthly;
    std::optional<qint64> dailySeedAmount;
    std::optional<QSet<QString>> includedCategoryIds;  // none (or empty): every category
    QList<Category> categories;
    bool categoriesFailed = false;

    bool operator==(const BudgetSettingsLoaded&) const = default;
};
struct BudgetSettingsLoading {
    bool operator==(const BudgetSettingsLoading&) const = default;
};
struct BudgetSettingsSaving {
    bool operator==(const BudgetSettingsSaving&) const = default;
};
struct BudgetSettingsSaved {
    bool operator==(const BudgetSettingsSaved&) const = default;
};
struct BudgetSettingsError {
    QString message;
    bool operator==(const BudgetSettingsError&) const = default;
};

using BudgetSettingsUiState =
    std::variant<BudgetSettingsLoading, BudgetSettingsLoaded, BudgetSettingsSaving, BudgetSettingsSaved, BudgetSettingsError>;

// "BudgetSettingsUiState.loaded(income: 0, monthlyBudget: 300000, ...)", every field in order.
QString toString(const BudgetSettingsUiState& state);

struct LoadBudget {};
struct ClearBudget {};
// The form as the user saves it; `amount` is one cycle's total.
struct SaveBasicBudgetForm {
    qint64 amount = 0;
    BudgetAmountInputMode inputMode = BudgetAmountInputMode::monthly;
    int startDay = 1;
    bool useLastDayOfMonth = false;
    std::optional<QSet<QString>> includedCategoryIds;  // none: every category
};
using BudgetSettingsIntent = std::variant<LoadBudget, ClearBudget, SaveBasicBudgetForm>;

// "monthly", "daily", "daily_cumulative": the names analytics reports.
QString analyticsNameOf(BudgetAmountInputMode mode);

// The ids in ascending text order, for stores and snapshots.
QStringList sortedIds(const QSet<QString>& ids);

}  // namespace quillet
