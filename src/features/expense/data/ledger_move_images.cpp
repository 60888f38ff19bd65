/*
 * Copies a moved expense's image and removes such a copy again on request. copyLedgerMoveImage
 * reduces the stored value to a bare name, resolves it to a file, copies that and returns the
 * copy's relative name. That name is what discardLedgerMoveImage takes.
 */
#include "features/expense/data/ledger_move_images.h"

#include "base/error.h"
#include "base/log.h"
#include "features/expense_image/data/expense_image_cleanup.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/image_storage_service.h"

#include <QFileInfo>

namespace quillet {

QCoro::Task<std::optional<QString>> copyLedgerMoveImage(std::optional<QString> storedName) {
    const std::optional<QString> bare = ExpenseImageCleanup::bareName(ExpenseImagePathHelper::toRelative(storedName));
    // Having no usable name is a normal outcome, not an error: the move goes on without an image.
    if (!bare || bare->isEmpty()) co_return std::nullopt;
    const std::optional<QString> path = ExpenseImagePathHelper::resolve(*bare);
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) co_return std::nullopt;
    const Result<QString> copy = co_await ImageStorageService::copyImage(*path);
    if (copy.isFailure()) throw Error(copy.message());
    co_return ExpenseImagePathHelper::toRelative(copy.value());
}

void discardLedgerMoveImage(const QString& copyName) {
    const std::optional<QString> bare = ExpenseImageCleanup::bareName(copyName);
    if (!bare) return;
    // A failed deletion is logged and not passed on, so the copy may stay on disk.
    try {
        ExpenseImageCleanup::deleteFiles(*bare);
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("LedgerMove"), QStringLiteral("사본 삭제 실패: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace quillet
