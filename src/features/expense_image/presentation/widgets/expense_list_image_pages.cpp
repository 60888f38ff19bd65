/*
 * Turns an expense and its loaded strip into viewer pages and opens the viewer on them. Each page
 * carries closures that fetch the original picture through the lookup and, where deletion is
 * possible, remove it. They run after the building call has returned, so they hold copies or
 * shared pointers; the container is held by plain pointer and must outlive them. A deletion
 * removes the picture first, then logs it, then raises the data version.
 */
#include "features/expense_image/presentation/widgets/expense_list_image_pages.h"

#include "core/shell/shell_providers.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense_image/data/expense_image_lookup.h"
#include "features/expense/data/expense_receipt_removal.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

namespace quillet {

QList<ExpenseImageViewerItem> expenseListImagePages(ProviderContainer& container, const Expense& expense,
                                                    const std::optional<QString>& groupId,
                                                    const ExpenseListImageLoad& load, QPointer<QObject> owner) {
    ProviderContainer* scope = &container;
    const ExpenseImageLookup lookup = container.read(expenseImageLookupProvider);
    QList<ExpenseImageViewerItem> items;
    if (expense.imagePath && !expense.imagePath->isEmpty() && load.receiptCounts) {
        ExpenseImageViewerItem receipt;
        const ExpenseImageRef image = ExpenseImageRef::ofReceipt(expense, groupId);
        receipt.loadPath = [lookup, image]() { return lookup.original(image); };
        receipt.kind = QStringLiteral("receipt");
        receipt.deleteMessage = expense_image_texts::receiptDeleteQuestion().current();
        // Without an id there is nothing to hand to removeExpenseReceipt, so onDelete stays empty
        // and the page gets no delete button.
        if (const std::optional<qint64> id = expense.id) {
            receipt.onDelete = [owner, scope, id]() -> QCoro::Task<void> {
                removeExpenseReceipt(*scope, *id);
                AnalyticsService::instance().logExpenseImageDeleted(QStringLiteral("receipt"));
                if (owner) notifyExpenseDataChanged(*scope);
                co_return;
            };
        }
        items << receipt;
    }
    for (const ExpenseAttachment& memo : load.memos) {
        ExpenseImageViewerItem page;
        const ExpenseImageRef image = ExpenseImageRef::ofMemo(memo);
        page.loadPath = [lookup, image]() { return lookup.original(image); };
        page.kind = QStringLiteral("attachment");
        // A null or empty group id means the personal ledger; the ledger picks the store that
        // deletes the memo.
        const LedgerRef ledger =
            memo.groupId && !memo.groupId->isEmpty() ? LedgerRef::shared(*memo.groupId) : LedgerRef::personal();
        std::shared_ptr<ExpenseAttachmentStore> store = container.read(expenseAttachmentStoreProvider(ledger));
        // The captures live in the closure, not in the coroutine frame, so onDelete must stay
        // alive until the awaited delete and the lines after it are done.
        page.onDelete = [owner, scope, store, memo]() -> QCoro::Task<void> {
            co_await store->softDelete(memo);
            AnalyticsService::instance().logExpenseImageDeleted(QStringLiteral("attachment"));
            if (owner) notifyExpenseDataChanged(*scope);
        };
        items << page;
    }
    return items;
}

ExpenseImageViewerScreen* openExpenseListImageViewer(ProviderContainer& container, QWidget* from, const Expense& expense,
                                                     const std::optional<QString>& groupId,
                                                     const ExpenseListImageLoad& load, int tileIndex) {
    QList<ExpenseImageViewerItem> items = expenseListImagePages(container, expense, groupId, load, from);
    // Must come before the clamp: without pages last would be -1, and std::clamp needs a low bound
    // that is not above the high one.
    if (items.isEmpty()) return nullptr;
    // The page of the clicked tile's own picture.
    const int page = tileIndex >= 0 && tileIndex < load.tiles.size() ? load.tiles[tileIndex].page : tileIndex;
    // Taken before items is moved away. With three pages last is 2, so page 5 opens page 2 and
    // page -1 opens page 0.
    const int last = int(items.size()) - 1;
    auto* viewer = new ExpenseImageViewerScreen(container, std::move(items), std::clamp(page, 0, last), expense,
                                                QStringLiteral("list_collage"));
    return ExpenseImageViewerScreen::open(from, viewer);
}

}  // namespace quillet
