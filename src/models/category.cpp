/*
 * Converts a category between its database row and the struct, and makes changed copies. fromMap
 * and toMap share the same column names, so a column renamed in one must be renamed in the other.
 */
#include "models/category.h"

#include "models/row_values.h"

namespace quillet {

using namespace RowValues;

Category Category::fromMap(const Row& row) {
    Category category;
    category.id = requiredText(row, QStringLiteral("id"));
    category.name = requiredText(row, QStringLiteral("name"));
    category.emoji = requiredText(row, QStringLiteral("emoji"));
    // A missing order reads as 0; the stored integer is narrowed to int.
    category.sortOrder = int(optionalInteger(row, QStringLiteral("sortOrder")).value_or(0));
    category.isDefault = flag(row, QStringLiteral("isDefault"));
    category.budgetAmount = optionalInteger(row, QStringLiteral("budget_amount"));
    category.updatedAt = optionalText(row, QStringLiteral("updated_at"));
    return category;
}

Row Category::toMap() const {
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("emoji"), emoji},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("isDefault"), flagValue(isDefault)},
        {QStringLiteral("budget_amount"), nullable(budgetAmount)},
        {QStringLiteral("updated_at"), nullable(updatedAt)},
    };
}

// An absent field in `changes` means keep, so an absent budgetAmount cannot remove a budget. The
// id, sortOrder, isDefault and updatedAt carry over unchanged.
Category Category::copyWith(const Changes& changes) const {
    Category copy = *this;
    if (changes.name) copy.name = *changes.name;
    if (changes.emoji) copy.emoji = *changes.emoji;
    if (changes.budgetAmount) copy.budgetAmount = changes.budgetAmount;
    // Runs last so that clearing wins: budgetAmount 5000 together with the flag ends up absent.
    if (changes.clearBudgetAmount) copy.budgetAmount.reset();
    return copy;
}

}  // namespace quillet
