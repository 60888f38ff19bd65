/*
 * Builds the row a moved expense gets in its new ledger, personal or shared, from the values on
 * the entry screen plus the ids, image path and time the caller supplies. Nothing is stored here:
 * each function fills a fresh object, and a field it does not assign keeps the default of its row
 * type.
 */
#include "features/expense/domain/expense_ledger_move_mapper.h"

namespace quillet {

namespace {

std::optional<QString> memoOrNone(const QString& memo) { return memo.isEmpty() ? std::nullopt : std::optional<QString>(memo); }

}  // namespace

Expense ExpenseLedgerMoveMapper::toPersonal(const QString& targetCloudId, const ExpenseLedgerMoveFields& fields,
                                            const std::optional<QString>& targetImagePath, const Instant& now) {
    Expense expense;
    expense.store = fields.store;
    expense.amount = fields.amount;
    expense.categoryId = fields.categoryId;
    expense.date = fields.date.toMSecsSinceEpoch();
    expense.originalText = fields.originalText;
    // The path comes from the caller, because the one in fields belongs to the source ledger's
    // receipt.
    expense.imagePath = targetImagePath;
    expense.items = fields.items;
    expense.memo = memoOrNone(fields.memo);
    expense.isExcludedFromBudget = fields.isExcludedFromBudget;
    // Both stamps take the same instant, the time of the move; the day of the spending stays in
    // date.
    expense.createdAt = now;
    expense.updatedAt = now;
    expense.inputSource = fields.inputSource.value_or(ExpenseInputSource::manual);
    expense.paymentMethodId = fields.paymentMethodId;
    expense.cloudId = targetCloudId;
    return expense;
}

SharedExpense ExpenseLedgerMoveMapper::toShared(const QString& targetCloudId, const QString& actorUserId,
                                                const ExpenseLedgerMoveFields& fields, const QString& targetGroupId,
                                                const std::optional<QString>& targetImagePath, const Instant& now) {
    SharedExpense expense;
    expense.cloudId = targetCloudId;
    expense.groupId = targetGroupId;
    expense.sharedCategoryId = fields.categoryId;
    expense.createdByUserId = actorUserId;
    expense.store = fields.store;
    expense.amount = fields.amount;
    expense.date = fields.date.toMSecsSinceEpoch();
    expense.originalText = fields.originalText;
    expense.imagePath = targetImagePath;
    // An empty list leaves the shared row's items at their default, while toPersonal assigns the
    // list as it is.
    if (!fields.items.isEmpty()) expense.items = fields.items;
    expense.memo = memoOrNone(fields.memo);
    expense.isExcludedFromBudget = fields.isExcludedFromBudget;
    expense.createdAt = now;
    expense.updatedAt = now;
    expense.inputSource = fields.inputSource.value_or(ExpenseInputSource::manual);
    expense.paymentMethodId = fields.paymentMethodId;
    return expense;
}

}  // namespace quillet
