/*
 * Turns the budget settings state into readable text and builds the rows that it holds. The text
 * of a loaded state nests the text of its rows, and a missing budget or save error appears as the
 * word null.
 */
#include "features/budget/presentation/category_budget_settings_state.h"

#include <QStringList>

namespace quillet {

namespace {

// Keeps "no budget" apart from a budget of zero: none gives "null", 0 gives "0".
QString optionalText(const std::optional<qint64>& value) { return value ? QString::number(*value) : QStringLiteral("null"); }

}  // namespace

CategoryBudgetItem CategoryBudgetItem::fromCategory(const Category& category) {
    return {category.id, category.name, category.emoji, category.budgetAmount, category.isDefault};
}

QString CategoryBudgetItem::toString() const {
    // One arg() call with all the values fills the places in a single pass, so a category name
    // that itself contains "%3" is printed as it stands. Chained calls would replace it.
    return QStringLiteral("CategoryBudgetItem(categoryId: %1, name: %2, emoji: %3, budgetAmount: %4, isDefault: %5)")
        .arg(categoryId, name, emoji, optionalText(budgetAmount), isDefault ? QStringLiteral("true") : QStringLiteral("false"));
}

QString toString(const CategoryBudgetSettingsUiState& state) {
    if (const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&state)) {
        QStringList items;
        for (const CategoryBudgetItem& item : loaded->categories) items << item.toString();
        return QStringLiteral("CategoryBudgetSettingsUiState.loaded(categories: [%1], newCategoryName: %2, "
                              "newCategoryEmoji: %3, isSaving: %4, saveErrorMessage: %5)")
            .arg(items.join(QStringLiteral(", ")), loaded->newCategoryName, loaded->newCategoryEmoji,
                 loaded->isSaving ? QStringLiteral("true") : QStringLiteral("false"),
                 loaded->saveErrorMessage.value_or(QStringLiteral("null")));
    }
    if (const auto* error = std::get_if<CategoryBudgetSettingsError>(&state))
        return QStringLiteral("CategoryBudgetSettingsUiState.error(message: %1)").arg(error->message);
    return QStringLiteral("CategoryBudgetSettingsUiState.loading()");
}

}  // namespace quillet
