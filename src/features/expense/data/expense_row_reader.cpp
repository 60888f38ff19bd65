/*
 * Turns the current row of a statement into an Expense by fixed column position. The Column enum
 * and columnNames() describe one order twice: selectList() joins the names into the SELECT, and
 * read() uses the enum values as indexes into the result, so both must change together. The small
 * helpers test a column's storage type before taking its value, which makes a NULL or mistyped
 * optional column read as absent. Store, amount and date are required and go to
 * RowValues::typeError instead.
 */
#include "features/expense/data/expense_row_reader.h"

#include "core/database/statement.h"
#include "models/expense_image_path_helper.h"
#include "models/purchase_item.h"
#include "models/row_values.h"

#include <QStringList>

namespace quillet {

namespace {

// Each value is both the result column index and the index into columnNames(): kAmount is 2, so it
// reads the third selected column and names "amount" in an error. A new column goes before
// kColumnCount, at the same place in both lists.
enum Column {
    kId, kStore, kAmount, kCategoryId, kDate, kOriginalText, kImagePath, kItems, kMemo, kIsFixedExpense,
    kFixedExpenseId, kIsInstallment, kInstallmentMonths, kInstallmentCurrent, kInstallmentGroupId, kIsEarlyPayoff,
    kIsExcludedFromBudget, kCreatedAt, kUpdatedAt, kInputSource, kAiSuggestedCategoryId, kPaymentMethodId,
    kImageUploadedAt, kImagePurgedAt, kCloudId, kColumnCount
};

const QStringList& columnNames() {
    static const QStringList names{
        QStringLiteral("id"), QStringLiteral("store"), QStringLiteral("amount"), QStringLiteral("categoryId"),
        QStringLiteral("date"), QStringLiteral("originalText"), QStringLiteral("imagePath"), QStringLiteral("items"),
        QStringLiteral("memo"), QStringLiteral("is_fixed_expense"), QStringLiteral("fixed_expense_id"),
        QStringLiteral("is_installment"), QStringLiteral("installment_months"), QStringLiteral("installment_current"),
        QStringLiteral("installment_group_id"), QStringLiteral("is_early_payoff"),
        QStringLiteral("is_excluded_from_budget"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
        QStringLiteral("input_source"), QStringLiteral("ai_suggested_category_id"),
        QStringLiteral("payment_method_id"), QStringLiteral("image_uploaded_at"), QStringLiteral("image_purged_at"),
        QStringLiteral("cloud_id")};
    // Checks the enum's count only. Neither the length of `names` nor its order is compared, so a
    // swapped pair would still compile and read the wrong columns.
    static_assert(kColumnCount == 25);
    return names;
}

using Type = Statement::ColumnType;

// The same tolerance as RowValues: a text is present only as a non-null TEXT.
std::optional<QString> optionalText(const Statement& statement, int column) {
    if (statement.columnType(column) != Type::Text) return std::nullopt;
    QString text = statement.columnText(column);
    if (text.isNull()) return std::nullopt;
    return text;
}

// A REAL or a numeric text is not converted: 3 gives 3, while 3.0 stored as REAL or '3' stored as
// TEXT gives nullopt.
std::optional<qint64> optionalInteger(const Statement& statement, int column) {
    if (statement.columnType(column) != Type::Integer) return std::nullopt;
    return statement.columnInt64(column);
}

// True for the integer 1 alone; NULL, 0, 2 and the text '1' all read as false.
bool flag(const Statement& statement, int column) {
    return statement.columnType(column) == Type::Integer && statement.columnInt64(column) == 1;
}

}  // namespace

const QString& ExpenseRowReader::selectList() {
    static const QString list = columnNames().join(QStringLiteral(", "));
    return list;
}

Expense ExpenseRowReader::read(const Statement& statement) {
    // Captures by reference to reach _times, the member that all four time columns and successive
    // rows share. That is also why read() is not const.
    auto time = [&](int column) -> std::optional<Instant> {
        if (statement.columnType(column) != Type::Text) return std::nullopt;
        return _times.read(statement.columnUtf8(column));
    };
    Expense expense;
    expense.id = optionalInteger(statement, kId);
    std::optional<QString> store = optionalText(statement, kStore);
    // The dereference below relies on typeError throwing.
    if (!store) RowValues::typeError(columnNames()[kStore], "text");
    expense.store = std::move(*store);
    const Type amountType = statement.columnType(kAmount);
    // SQLite may hold a whole amount as INTEGER and a fractional one as REAL, so both are accepted
    // and columnDouble widens the first: 12000 becomes 12000.0.
    if (amountType != Type::Integer && amountType != Type::Real) RowValues::typeError(columnNames()[kAmount], "a number");
    expense.amount = statement.columnDouble(kAmount);
    // A missing category falls back to "other" rather than failing the row.
    expense.categoryId = optionalText(statement, kCategoryId).value_or(QStringLiteral("other"));
    if (statement.columnType(kDate) != Type::Integer) RowValues::typeError(columnNames()[kDate], "an integer");
    expense.date = statement.columnInt64(kDate);
    expense.originalText = optionalText(statement, kOriginalText);
    // As the generic read does: a stored path that resolves to no file here
    // is kept as stored, so that saving the record does not drop it.
    const std::optional<QString> storedImage = optionalText(statement, kImagePath);
    expense.imagePath = ExpenseImagePathHelper::resolve(storedImage);
    if (!expense.imagePath) expense.imagePath = storedImage;
    // An absent list is passed on as nullopt, so fromJson decides what no items means.
    expense.items = PurchaseItemList::fromJson(optionalText(statement, kItems));
    expense.memo = optionalText(statement, kMemo);
    expense.isFixedExpense = flag(statement, kIsFixedExpense);
    expense.fixedExpenseId = optionalText(statement, kFixedExpenseId);
    expense.isInstallment = flag(statement, kIsInstallment);
    expense.installmentMonths = optionalInteger(statement, kInstallmentMonths);
    expense.installmentCurrent = optionalInteger(statement, kInstallmentCurrent);
    expense.installmentGroupId = optionalText(statement, kInstallmentGroupId);
    expense.isEarlyPayoff = flag(statement, kIsEarlyPayoff);
    expense.isExcludedFromBudget = flag(statement, kIsExcludedFromBudget);
    expense.createdAt = time(kCreatedAt);
    expense.updatedAt = time(kUpdatedAt);
    // Without a text here the field keeps the default that Expense gives it.
    if (const auto source = optionalText(statement, kInputSource)) expense.inputSource = expenseInputSourceFromName(*source);
    expense.aiSuggestedCategoryId = optionalText(statement, kAiSuggestedCategoryId);
    expense.paymentMethodId = optionalText(statement, kPaymentMethodId);
    expense.imageUploadedAt = time(kImageUploadedAt);
    expense.imagePurgedAt = time(kImagePurgedAt);
    expense.cloudId = optionalText(statement, kCloudId);
    return expense;
}

}  // namespace quillet
