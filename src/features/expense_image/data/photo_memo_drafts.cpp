/*
 * Turns draft photo memos into attachments of a saved expense, or deletes their files when the
 * entry is abandoned. commit marks the drafts as committed, inserts them through commitTo and
 * keeps the failed ones as the new draft list. commitTo works without the object's state, so a
 * caller that uses it directly has to call markCommitStarted itself.
 */
#include "features/expense_image/data/photo_memo_drafts.h"

#include "base/log.h"
#include "base/result.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "models/expense_image_path_helper.h"
#include "platform/state/provider_container.h"

#include <QFile>

namespace quillet {

QCoro::Task<PhotoMemoCommitResult> PhotoMemoDrafts::commit(ProviderContainer& container, LedgerRef ledger,
                                                           std::optional<QString> expenseCloudId) {
    // Set before the first suspension: if the screen closes while the inserts are running,
    // discardUnlessCommitted must not delete files that rows are about to name.
    _committed = true;
    const QStringList names = _names;
    const bool shared = ledger.sharedGroupId && !ledger.sharedGroupId->isEmpty();
    std::shared_ptr<ExpenseAttachmentStore> store = container.read(expenseAttachmentStoreProvider(ledger));
    PhotoMemoCommitResult result = co_await commitTo(*store, shared, std::move(expenseCloudId), names);
    _names = result.failed;
    co_return result;
}

QCoro::Task<PhotoMemoCommitResult> PhotoMemoDrafts::commitTo(ExpenseAttachmentStore& store, bool sharedLedger,
                                                             std::optional<QString> expenseCloudId, QStringList names) {
    const QString tag = sharedLedger ? QStringLiteral("SharedAttachment") : QStringLiteral("ExpenseAttachment");
    PhotoMemoCommitResult result;
    if (!expenseCloudId || expenseCloudId->isEmpty()) {
        if (!names.isEmpty()) log::warning(tag, QStringLiteral("draft 커밋 실패: the saved expense has no cloud id"));
        // Reported as failed and not thrown, so commit puts the whole list back and the files
        // stay.
        result.failed = names;
        co_return result;
    }
    for (const QString& name : names) {
        std::exception_ptr failure;
        // Caught per draft, so of three names with a failing second one, the first and third end
        // up attached and the second in failed, each list in draft order.
        try {
            co_await store.insert(*expenseCloudId, name);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            log::warning(tag, QStringLiteral("draft 커밋 실패: ") + describeException(failure));
            result.failed << name;
        } else {
            result.attached << name;
        }
    }
    co_return result;
}

void PhotoMemoDrafts::discardUnlessCommitted() {
    // Also holds after a commit with failures: the drafts left over keep their files.
    if (_committed) return;
    deleteFiles(_names);
    _names.clear();
}

void PhotoMemoDrafts::deleteFiles(const QStringList& names) {
    for (const QString& name : names) {
        // Only a bare name inside the receipts folder is ever deleted.
        if (!ExpenseImagePathHelper::isManaged(name) || ExpenseImagePathHelper::isAbsolute(name)) continue;
        // resolve turns the bare name into a full path; with no path there is nothing to delete.
        const std::optional<QString> path = ExpenseImagePathHelper::resolve(ExpenseImagePathHelper::fileName(name));
        if (path && !path->isEmpty()) QFile::remove(*path);
    }
}

}  // namespace quillet
