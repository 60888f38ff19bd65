/*
 * Connects rows to the image sync service: the two factories flatten a receipt or a photo memo
 * into the same ExpenseImageRef, and the provider wraps the service's original and thumbnail calls
 * as plain functions over that value.
 */
#include "features/expense_image/data/expense_image_lookup.h"

#include "features/expense_image/domain/expense_attachment.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_providers.h"
#include "models/expense.h"
#include "platform/state/provider_container.h"

namespace quillet {

ExpenseImageRef ExpenseImageRef::ofReceipt(const Expense& expense, const std::optional<QString>& groupId) {
    // The group id comes from the caller here, whereas a memo brings its own.
    return {expense.cloudId, groupId, expense.imagePurgedAt, expense.imageUploadedAt, expense.imagePath};
}

ExpenseImageRef ExpenseImageRef::ofMemo(const ExpenseAttachment& memo) {
    // The memo's id doubles as its cloud id, so this reference has one even though the field is
    // optional.
    return {memo.id, memo.groupId, memo.imagePurgedAt, memo.imageUploadedAt, memo.fileName};
}

const ValueProvider<ExpenseImageLookup> expenseImageLookupProvider{
    [](Ref& ref) -> ExpenseImageLookup {
        // Both closures hold a share of the service, so it outlives a lookup that was copied out
        // of the container.
        std::shared_ptr<ExpenseImageSyncService> images = ref.read(expenseImageSyncServiceProvider);
        return {
            [images](ExpenseImageRef image) {
                return images->ensureOriginal(image.cloudId, image.groupId, image.purgedAt, image.uploadedAt,
                                              image.imageValue);
            },
            [images](ExpenseImageRef image) {
                return images->ensureThumb(image.cloudId, image.groupId, image.purgedAt, image.uploadedAt,
                                           image.imageValue);
            },
        };
    },
    QStringLiteral("expenseImageLookupProvider")};

}  // namespace quillet
