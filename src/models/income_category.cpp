/*
 * Converts an income category to and from its database row and makes renamed copies.
 */
#include "models/income_category.h"

#include "models/row_values.h"

namespace quillet {

using namespace RowValues;

IncomeCategory IncomeCategory::fromMap(const Row& row) {
    IncomeCategory category;
    category.id = requiredText(row, QStringLiteral("id"));
    category.name = requiredText(row, QStringLiteral("name"));
    // The fallbacks here and on the next line repeat the struct's defaults, so a changed default
    // has to change in both places.
    category.iconName = optionalText(row, QStringLiteral("icon_name")).value_or(QStringLiteral("payments"));
    category.sortOrder = int(optionalInteger(row, QStringLiteral("sort_order")).value_or(0));
    category.isSeed = flag(row, QStringLiteral("is_seed"));
    return category;
}

Row IncomeCategory::toMap() const {
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("icon_name"), iconName},
        {QStringLiteral("sort_order"), sortOrder},
        {QStringLiteral("is_seed"), flagValue(isSeed)},
    };
}

IncomeCategory IncomeCategory::copyWith(const QString& newName) const {
    IncomeCategory copy = *this;
    // The id stays, so the renamed copy still equals the original: == does not show that a name
    // changed.
    copy.name = newName;
    return copy;
}

}  // namespace quillet
