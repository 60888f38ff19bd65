/*
 * Takes the image off a shared expense in a fixed order: the row is saved without it, the cloud
 * copy is removed, then the local file is deleted. Saving and cloud removal are passed in as
 * functions, which fromContainer binds to the repository and the sync service. An exception at one
 * step leaves the later ones undone.
 */
#include "features/expense/data/shared_receipt_image_removal.h"

#include "base/error.h"
#include "base/log.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/receipt_image_files.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

#include <QFile>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("SharedReceipt");

// Accepts a single path component: "a.jpg" passes, while an empty value, "..", "x/a.jpg" and
// "x\a.jpg" do not. Both separators are refused whatever the platform, since the value may have
// been written on another one.
bool isBareFileName(const QString& value) {
    return !value.isEmpty() && value != QStringLiteral(".") && value != QStringLiteral("..") && !value.contains(u'/') &&
           !value.contains(u'\\') && !ExpenseImagePathHelper::isAbsolute(value);
}

}  // namespace

SharedReceiptImageRemoval::SharedReceiptImageRemoval(SaveExpense save, RemoveCloudImage removeCloud)
    : _save(std::move(save)), _removeCloud(std::move(removeCloud)) {}

SharedReceiptImageRemoval SharedReceiptImageRemoval::fromContainer(ProviderContainer& container) {
    // The lambdas below hold these shared pointers, so the repository and the service stay alive
    // as long as the returned object does.
    std::shared_ptr<SharedExpenseRepository> repository = container.read(sharedExpenseRepositoryProvider);
    std::shared_ptr<ExpenseImageSyncService> images = container.read(expenseImageSyncServiceProvider);
    return SharedReceiptImageRemoval(
        [repository](SharedExpense expense) { return repository->saveExpense(std::move(expense)); },
        [images](QString cloudId, QString groupId) { return images->removeCloudImage(std::move(cloudId), std::move(groupId)); });
}

QCoro::Task<void> SharedReceiptImageRemoval::remove(SharedExpense expense) const {
    const std::optional<QString> stored = expense.imagePath;
    // The image is cleared on a copy, because the original's cloud id and group id are still
    // needed after the save.
    SharedExpense withoutImage = expense;
    withoutImage.imagePath.reset();
    QCoro::Task<Result<qint64>> saving = _save(std::move(withoutImage));
    const Result<qint64> saved = co_await std::move(saving);
    if (!saved.isSuccess()) throw Error(saved.failure().message);
    // The row no longer names the image: only now do its copies go.
    if (expense.cloudId && !expense.cloudId->isEmpty()) {
        QCoro::Task<void> removing = _removeCloud(*expense.cloudId, expense.groupId);
        // If this throws, the local file is kept, because the deletion below is not reached.
        co_await std::move(removing);
    }
    // The answer is ignored: a local file that is missing or cannot be deleted does not fail a
    // removal whose row is already saved.
    if (stored && !stored->isEmpty()) deleteOwnedLocalFile(*stored);
}

bool SharedReceiptImageRemoval::deleteOwnedLocalFile(const QString& storedValue) {
    if (storedValue.isEmpty()) return false;
    // The folder lookup runs only for a bare name. A bare name without an existing file ends the
    // same way as a refused path: a log line and false.
    const std::optional<QString> file = isBareFileName(storedValue) ? ReceiptImageFiles::existingFile(storedValue) : std::nullopt;
    if (!file) {
        log::info(kTag, QStringLiteral("로컬 파일 삭제 건너뜀 (영수증 폴더 밖): ") + storedValue);
        return false;
    }
    QFile target(*file);
    if (!target.remove()) {
        log::info(kTag, QStringLiteral("로컬 파일 삭제 실패: ") + target.errorString());
        return false;
    }
    return true;
}

Expense sharedExpenseForImageDisplay(const SharedExpense& expense) {
    // The section keeps the mirror row's id to tell its rows apart.
    Expense display = expense.toImageDisplayExpense();
    display.id = expense.id;
    return display;
}

}  // namespace quillet
