#pragma once

#include <QList>
#include <QString>

namespace quillet {

// One column of the expense core shared by the local `shared_expenses`
// mirror (named after the personal `expenses` table) and the backend table.
// The one list below generates the mirror's column block and the row maps
// of shared expenses, so the three can never drift apart.
struct ExpenseCoreField {
    QString localColumn;
    QString remoteColumn;
    QString sqlType;
};

// The twenty core fields, in column order.
inline const QList<ExpenseCoreField>& expenseCoreFields() {
    static const QList<ExpenseCoreField> fields{
        {QStringLiteral("store"), QStringLiteral("store"), QStringLiteral("TEXT NOT NULL")},
        {QStringLiteral("amount"), QStringLiteral("amount"), QStringLiteral("REAL NOT NULL")},
        {QStringLiteral("date"), QStringLiteral("date"), QStringLiteral("INTEGER NOT NULL")},
        {QStringLiteral("originalText"), QStringLiteral("original_text"), QStringLiteral("TEXT")},
        {QStringLiteral("imagePath"), QStringLiteral("image_path"), QStringLiteral("TEXT")},
        {QStringLiteral("items"), QStringLiteral("items"), QStringLiteral("TEXT")},
        {QStringLiteral("memo"), QStringLiteral("memo"), QStringLiteral("TEXT")},
        {QStringLiteral("is_fixed_expense"), QStringLiteral("is_fixed_expense"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("fixed_expense_id"), QStringLiteral("fixed_expense_id"), QStringLiteral("TEXT")},
        {QStringLiteral("is_installment"), QStringLiteral("is_installment"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("installment_months"), QStringLiteral("installment_months"), QStringLiteral("INTEGER")},
        {QStringLiteral("installment_current"), QStringLiteral("installment_current"), QStringLiteral("INTEGER")},
        {QStringLiteral("installment_group_id"), QStringLiteral("installment_group_id"), QStringLiteral("TEXT")},
        {QStringLiteral("is_early_payoff"), QStringLiteral("is_early_payoff"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("is_excluded_from_budget"), QStringLiteral("is_excluded_from_budget"),
         QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("created_at"), QStringLiteral("created_at"), QStringLiteral("TEXT")},
        {QStringLiteral("updated_at"), QStringLiteral("updated_at"), QStringLiteral("TEXT")},
        {QStringLiteral("input_source"), QStringLiteral("input_source"), QStringLiteral("TEXT")},
        {QStringLiteral("ai_suggested_category_id"), QStringLiteral("ai_suggested_category_id"), QStringLiteral("TEXT")},
        {QStringLiteral("payment_method_id"), QStringLiteral("payment_method_id"), QStringLiteral("TEXT")},
    };
    return fields;
}

}  // namespace quillet
