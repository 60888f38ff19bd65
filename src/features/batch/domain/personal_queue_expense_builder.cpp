#include "features/batch/domain/personal_queue_expense_builder.h"

namespace quillet {

Expense PersonalQueueExpenseBuilder::build(const std::optional<QString>& aiSuggestedCategoryId,
                                           const QString& categoryId, qint64 timestamp,
                                           const QString& missingStoreText, const std::optional<QString>& imagePath,
                                           const Instant& now, const std::optional<QString>& ocrText,
                                           const ParsedExpenseData& parsed) {
    Expense expense;
    expense.store = parsed.store.isEmpty() ? missingStoreText : parsed.store;
    expense.amount = parsed.amount;
    expense.categoryId = categoryId;
    expense.date = timestamp;
    expense.originalText = ocrText;
    // The receipt stays with the expense, as it does when one receipt is saved.
    expense.imagePath = imagePath;
    // An empty list is no items, as an absent one.
    expense.items = parsed.purchaseItems.value_or(QList<PurchaseItem>());
    expense.memo = parsed.memo;
    expense.isExcludedFromBudget = parsed.isExcludedFromBudget;
    expense.createdAt = now;
    expense.updatedAt = now;
    expense.inputSource = ExpenseInputSource::scan;
    expense.aiSuggestedCategoryId = aiSuggestedCategoryId;
    expense.paymentMethodId = parsed.paymentMethodId;
    return expense;
}

}  // namespace quillet
