#pragma once

#include "models/category.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// One row of the category budget settings: a category with its budget.
struct CategoryBudgetItem {
    QString categoryId;
    QString name;
    QString emoji;  // icon name; older records may hold an emoji character
    std::optional<qint64> budgetAmount;  // none: no budget
    bool isDefault = false;

    static CategoryBudgetItem fromCategory(const Category& category);
    // "CategoryBudgetItem(categoryId: ..., name: ..., emoji: ..., budgetAmount: ..., isDefault: ...)"
    QString toString() const;
    bool operator==(const CategoryBudgetItem&) const = default;
};

struct CategoryBudgetSettingsLoading {
    bool operator==(const CategoryBudgetSettingsLoading&) const = default;
};

struct CategoryBudgetSettingsLoaded {
    QList<CategoryBudgetItem> categories;  // in the store's order
    QString newCategoryName;
    QString newCategoryEmoji = QStringLiteral("📁");
    bool isSaving = false;
    std::optional<QString> saveErrorMessage;  // a failure the screen has not shown yet

    // The list and the message decide; the other fields always hold their defaults.
    bool operator==(const CategoryBudgetSettingsLoaded& other) const {
        return categories == other.categories && saveErrorMessage == other.saveErrorMessage;
    }
};

struct CategoryBudgetSettingsError {
    QString message;
    bool operator==(const CategoryBudgetSettingsError&) const = default;
};

using CategoryBudgetSettingsUiState =
    std::variant<CategoryBudgetSettingsLoading, CategoryBudgetSettingsLoaded, CategoryBudgetSettingsError>;

// "CategoryBudgetSettingsUiState.loading()", ".loaded(categories: [...], ...)", ".error(message: ...)".
QString toString(const CategoryBudgetSettingsUiState& state);

struct LoadCategoryBudgets {};
struct UpdateCategoryBudget {
    QString categoryId;
    std::optional<qint64> budgetAmount;  // none removes the budget
};
struct DeleteCategoryBudget {
    QString categoryId;
};
struct UpdateCategoryEmoji {
    QString categoryId;
    QString emoji;
};
struct ClearCategoryBudgetSaveError {};

using CategoryBudgetSettingsIntent = std::variant<LoadCategoryBudgets, UpdateCategoryBudget, DeleteCategoryBudget,
                                                  UpdateCategoryEmoji, ClearCategoryBudgetSaveError>;

}  // namespace quillet
