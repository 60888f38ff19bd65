#include "features/expense/data/expense_insert_statement.h"

#include "core/database/database.h"
#include "models/expense_input_source.h"

namespace quillet {

namespace {

const QString kExpenseInsertTable = QStringLiteral("expenses");

// PurchaseItemList's text of an empty list, without a call per row.
const QString kNoItems = QStringLiteral("[]");

int flagOf(bool value) { return value ? 1 : 0; }

}  // namespace

const QStringList& ExpenseInsertStatement::columns() {
    static const QStringList names{
        QStringLiteral("store"), QStringLiteral("amount"), QStringLiteral("categoryId"), QStringLiteral("date"),
        QStringLiteral("originalText"), QStringLiteral("imagePath"), QStringLiteral("items"), QStringLiteral("memo"),
        QStringLiteral("is_fixed_expense"), QStringLiteral("fixed_expense_id"), QStringLiteral("is_installment"),
        QStringLiteral("installment_months"), QStringLiteral("installment_current"), QStringLiteral("installment_group_id"),
        QStringLiteral("is_early_payoff"), QStringLiteral("is_excluded_from_budget"), QStringLiteral("created_at"),
        QStringLiteral("updated_at"), QStringLiteral("input_source"), QStringLiteral("ai_suggested_category_id"),
        QStringLiteral("payment_method_id"), QStringLiteral("cloud_id"), QStringLiteral("is_dirty")};
    return names;
}

ExpenseInsertStatement::ExpenseInsertStatement(Database& database, const QString& now)
    : _database(database), _now(now), _statement(database.insertStatement(kExpenseInsertTable, columns())) {}

qint64 ExpenseInsertStatement::insert(const Expense& expense, const std::optional<QString>& storedImage, const QString& cloudId) {
    Statement& insert = *_statement;
    insert.bind(1, expense.store)
        .bind(2, expense.amount)
        .bind(3, expense.categoryId)
        .bind(4, expense.date)
        .bind(5, nullable(expense.originalText))
        .bind(6, nullable(storedImage))
        .bind(7, expense.items.isEmpty() ? kNoItems : PurchaseItemList::toJson(expense.items))
        .bind(8, nullable(expense.memo))
        .bind(9, flagOf(expense.isFixedExpense))
        .bind(10, nullable(expense.fixedExpenseId))
        .bind(11, flagOf(expense.isInstallment))
        .bind(12, nullable(expense.installmentMonths))
        .bind(13, nullable(expense.installmentCurrent))
        .bind(14, nullable(expense.installmentGroupId))
        .bind(15, flagOf(expense.isEarlyPayoff))
        .bind(16, flagOf(expense.isExcludedFromBudget))
        .bind(17, _now)
        .bind(18, _now)
        .bind(19, expense.inputSource ? QVariant(expenseInputSourceName(*expense.inputSource)) : QVariant())
        .bind(20, nullable(expense.aiSuggestedCategoryId))
        .bind(21, nullable(expense.paymentMethodId))
        .bind(22, cloudId)
        .bind(23, 1);
    insert.execute();
    insert.reset();
    return _database.lastInsertRowId();
}

}  // namespace quillet
