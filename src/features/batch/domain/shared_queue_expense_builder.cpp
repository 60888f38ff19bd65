/*
 * Copies the parsed data of a queue item, together with the ledger, creator and category the
 * caller chose, into a new shared expense. Nothing is looked up or checked here, so the ids must
 * already be settled when build is called.
 */
#include "features/batch/domain/shared_queue_expense_builder.h"

namespace quillet {

SharedExpense SharedQueueExpenseBuilder::build(const QString& creatorUserId, qint64 timestamp,
                                               const QString& missingStoreText, const QString& groupId,
                                               const std::optional<QString>& imagePath, const Instant& now,
                                               const std::optional<QString>& ocrText, const ParsedExpenseData& parsed,
                                               const QString& sharedCategoryId) {
    SharedExpense expense;
    expense.groupId = groupId;
    expense.sharedCategoryId = sharedCategoryId;
    // Trimmed so that stray blanks around the id do not make it differ from the same user's id
    // elsewhere.
    expense.createdByUserId = creatorUserId.trimmed();
    expense.store = parsed.store.isEmpty() ? missingStoreText : parsed.store;
    expense.amount = parsed.amount;
    expense.date = timestamp;
    expense.originalText = ocrText;
    expense.imagePath = imagePath;
    expense.items = parsed.purchaseItems;  // as they are, an empty list included
    expense.memo = parsed.memo;
    expense.isExcludedFromBudget = parsed.isExcludedFromBudget;
    expense.createdAt = now;
    expense.updatedAt = now;
    expense.inputSource = ExpenseInputSource::scan;
    // The suggestion starts out equal to the category saved above.
    expense.aiSuggestedCategoryId = sharedCategoryId;
    return expense;
}

}  // namespace quillet
