#pragma once

#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "models/category.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// A custom budget with its status in the period that contains now (none
// before it starts and after a one-off budget ended).
struct CustomBudgetListItem {
    CustomBudgetEntity budget;
    std::optional<CustomBudgetStatusEntity> status;

    // "CustomBudgetListItem(budget: ..., status: ...)"
    QString toString() const;
    bool operator==(const CustomBudgetListItem&) const = default;
};

struct CustomBudgetSettingsLoading {
    bool operator==(const CustomBudgetSettingsLoading&) const = default;
};

struct CustomBudgetSettingsLoaded {
    QList<CustomBudgetListItem> items;  // in the store's order
    std::optional<qint64> monthlyBudget;  // none without a budget or when it could not be read
    bool isSaving = false;
    QList<Category> categories;  // offered by the edit sheet
    std::optional<QString> saveErrorMessage;  // until the screen has shown it

    bool operator==(const CustomBudgetSettingsLoaded& other) const {
        if (categories.size() != other.categories.size()) return false;
        for (int i = 0; i < categories.size(); ++i)
            if (!(categories[i] == other.categories[i])) return false;
        return items == other.items && monthlyBudget == other.monthlyBudget && isSaving == other.isSaving &&
               saveErrorMessage == other.saveErrorMessage;
    }
};

struct CustomBudgetSettingsError {
    QString message;
    bool operator==(const CustomBudgetSettingsError&) const = default;
};

using CustomBudgetSettingsUiState =
    std::variant<CustomBudgetSettingsLoading, CustomBudgetSettingsLoaded, CustomBudgetSettingsError>;

// "CustomBudgetSettingsUiState.loading()", ".loaded(items: ...)", ".error(message: ...)".
QString toString(const CustomBudgetSettingsUiState& state);

struct LoadCustomBudgets {};
struct CreateCustomBudget {
    CustomBudgetEntity budget;
};
struct UpdateCustomBudget {
    CustomBudgetEntity budget;
    CustomBudgetApplyMode applyMode = CustomBudgetApplyMode::currentPeriod;
};
struct DeleteCustomBudget {
    QString budgetId;
};
struct ClearCustomBudgetSaveError {};

using CustomBudgetSettingsIntent = std::variant<LoadCustomBudgets, CreateCustomBudget, UpdateCustomBudget,
                                                DeleteCustomBudget, ClearCustomBudgetSaveError>;

}  // namespace quillet
