/*
 * Converts one income between its struct and a database row. fromMap() and toMap() name the same
 * ten columns, so a renamed column has to change in both.
 */
#include "models/income.h"

#include "models/row_values.h"

namespace quillet {

using namespace RowValues;

Income Income::fromMap(const Row& row) {
    Income income;
    income.id = requiredText(row, QStringLiteral("id"));
    income.amount = requiredNumber(row, QStringLiteral("amount"));
    // Only id, amount and date are required. The optional getters let the other text and time
    // columns be missing without failing the row.
    income.categoryId = optionalText(row, QStringLiteral("category_id"));
    income.date = requiredInteger(row, QStringLiteral("date"));
    income.source = optionalText(row, QStringLiteral("source"));
    income.memo = optionalText(row, QStringLiteral("memo"));
    income.isFixedIncome = flag(row, QStringLiteral("is_fixed_income"));
    income.fixedIncomeId = optionalText(row, QStringLiteral("fixed_income_id"));
    income.createdAt = optionalTime(row, QStringLiteral("created_at"));
    income.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    return income;
}

Row Income::toMap() const {
    // Absent fields are listed too, through nullable() and timeValue(), so the row has the same
    // keys for every income.
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("category_id"), nullable(categoryId)},
        {QStringLiteral("date"), date},
        {QStringLiteral("source"), nullable(source)},
        {QStringLiteral("memo"), nullable(memo)},
        {QStringLiteral("is_fixed_income"), flagValue(isFixedIncome)},
        {QStringLiteral("fixed_income_id"), nullable(fixedIncomeId)},
        {QStringLiteral("created_at"), timeValue(createdAt)},
        {QStringLiteral("updated_at"), timeValue(updatedAt)},
    };
}

}  // namespace quillet
