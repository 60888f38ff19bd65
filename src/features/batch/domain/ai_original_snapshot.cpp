/*
 * Copies an AI reading's values into the separate AI fields of a queue item, filling just the ones
 * still absent, and returns the result as a new item.
 */
#include "features/batch/domain/ai_original_snapshot.h"

#include "features/batch/domain/queue_save_category_resolver.h"

namespace quillet {

BatchImageItem AiOriginalSnapshot::preserve(const BatchImageItem& item) {
    if (!item.parsedData) return item;
    if (item.isUserEdited && !item.aiOriginalAmount) return item;
    const ParsedExpenseData& parsed = *item.parsedData;

    BatchImageItem kept = item;
    if (!kept.aiOriginalAmount) kept.aiOriginalAmount = parsed.amount;
    if (!kept.aiOriginalDate) kept.aiOriginalDate = parsed.date;
    // An absent time is kept as an empty string, so a later call finds the field filled and does
    // not take a time the user typed since.
    if (!kept.aiOriginalTime) kept.aiOriginalTime = parsed.time.value_or(QString());
    if (!kept.aiOriginalStore) kept.aiOriginalStore = parsed.store;
    // A shared ledger's categories are not the personal ones the AI chose from.
    if (!kept.aiCategoryId && !parsed.isSharedLedger()) kept.aiCategoryId = QueueSaveCategoryResolver::parsedCandidateId(parsed);
    kept.isServerBusy = false;
    return kept;
}

}  // namespace quillet
