/*
 * Gathers what the image strip of one expense row needs. load first gets the expense's photo memos
 * from the cache shared by the rows, then resolves the receipt's thumbnail, then fills the
 * remaining tiles from the memos. Whether the receipt counts is settled before the memo loop,
 * because it shifts the memos' viewer pages by one.
 */
#include "features/expense_image/data/expense_list_image_loader.h"

#include "core/shell/shell_providers.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense_image/data/expense_image_lookup.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/settings/data/expense_image_preview_notifier.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/data/sync_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorofuture.h>

namespace quillet {

namespace {

// An empty group id means the personal ledger, just as an absent one does.
LedgerRef ledgerOfGroupId(const std::optional<QString>& groupId) {
    return groupId && !groupId->isEmpty() ? LedgerRef::shared(*groupId) : LedgerRef::personal();
}

}  // namespace

// A row compares this key to see whether its strip is stale: a new picture, a first cloud id or a
// data version bump each change it.
QString ExpenseListImageLoader::reloadKey(const Expense& expense, int version) {
    return expense.imagePath.value_or(QStringLiteral("null")) + QLatin1Char('|') +
           expense.cloudId.value_or(QStringLiteral("null")) + QLatin1Char('|') + QString::number(version);
}

bool ExpenseListImageLoader::previewEnabled(ProviderContainer& container) {
    return container.read(expenseImagePreviewProvider)->enabled();
}

ExpenseAttachmentListCache::Loader ExpenseListImageLoader::allAttachments(ProviderContainer& container,
                                                                          const std::optional<QString>& groupId) {
    std::shared_ptr<ExpenseAttachmentStore> store = container.read(expenseAttachmentStoreProvider(ledgerOfGroupId(groupId)));
    // The closure owns the store, so the cache may run it after this call has returned and the
    // container reference is out of reach.
    return [store]() -> QCoro::Task<ExpenseAttachmentsByExpense> {
        ExpenseAttachmentStore::Grouped grouped = co_await store->getAllActiveGrouped();
        ExpenseAttachmentsByExpense byExpense;
        for (auto& [expenseCloudId, memos] : grouped) byExpense[expenseCloudId] = std::move(memos);
        co_return byExpense;
    };
}

QCoro::Task<ExpenseListImageLoad> ExpenseListImageLoader::load(ProviderContainer& container, Expense expense,
                                                               std::optional<QString> groupId) {
    ExpenseListImageLoad result;
    const ExpenseImageLookup lookup = container.read(expenseImageLookupProvider);
    // Memos are tied to an expense by its cloud id, so without one the ledger query is skipped and
    // the memo list stays empty.
    if (expense.cloudId && !expense.cloudId->isEmpty()) {
        const int version = container.read(expenseDataVersionProvider);
        const ExpenseAttachmentListCache::Loader loader = allAttachments(container, groupId);
        QFuture<ExpenseAttachmentsByExpense> memos = ExpenseAttachmentListCache::instance().forVersion(version, groupId, loader);
        ExpenseAttachmentsByExpense byExpense = co_await memos;
        if (auto found = byExpense.find(*expense.cloudId); found != byExpense.end()) result.memos = found->second;
    }
    if (expense.imagePath && !expense.imagePath->isEmpty()) {
        const ExpenseImageRef receiptImage = ExpenseImageRef::ofReceipt(expense, groupId);
        std::optional<QString> receipt = co_await lookup.thumb(receiptImage);
        // Either mark shows that the backend once had the image, so the receipt still counts as a
        // page though no thumbnail can be had.
        const bool purgeMark = expense.imageUploadedAt || expense.imagePurgedAt;
        // A receipt that is gone here and never reached the backend counts
        // only when it belongs in the receipts folder.
        result.receiptCounts = receipt || purgeMark || ExpenseImagePathHelper::isManaged(*expense.imagePath);
        // A receipt can count without a tile: the total then includes it while the strip starts
        // with a memo.
        if (receipt) result.tiles << ExpenseListImageLoad::Tile{*receipt, 0};
    }
    const int firstMemoPage = result.receiptCounts ? 1 : 0;
    // The limit is on tiles, not on memos tried, so a memo without a thumbnail gives its place to
    // the next one. The lookups run one after another and stop once the strip is full.
    for (int i = 0; i < result.memos.size() && result.tiles.size() < kMaxTiles; ++i) {
        const ExpenseImageRef memoImage = ExpenseImageRef::ofMemo(result.memos[i]);
        std::optional<QString> path = co_await lookup.thumb(memoImage);
        // The page follows the memo's index, not the tile's. With a counted receipt and the first
        // memo's thumbnail missing, the second memo becomes a tile with page 1 + 1 = 2.
        if (path) result.tiles << ExpenseListImageLoad::Tile{*path, firstMemoPage + i};
    }
    result.total = int(result.memos.size()) + (result.receiptCounts ? 1 : 0);
    co_return result;
}

}  // namespace quillet
