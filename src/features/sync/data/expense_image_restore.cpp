// Restores and clean-ups of ExpenseImageSyncService: local paths for the
// views that show an image, and removals from the bucket.
#include "features/sync/data/expense_image_sync_service.h"

#include "base/log.h"
#include "core/text/optional_text.h"
#include "features/receipt/data/receipt_image_files.h"
#include "features/sync/data/expense_image_cloud_storage.h"
#include "features/sync/data/expense_image_scope.h"
#include "services/analytics/analytics_service.h"

#include <QFileInfo>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kExpenseImageRestoreTag = u"ExpenseImage";
// Both names must stay equal to the ones the upload pass writes, or restores would ask for objects
// that do not exist.
const QString kOriginalObject = QStringLiteral("original.jpg");
const QString kThumbObject = QStringLiteral("thumb.jpg");

// Ids that go into object paths: a cloud id, and a group id when given.
bool plainIds(const QString& cloudId, const std::optional<QString>& groupId) {
    // A group id without text passes, because it stands for the personal space.
    return ExpenseImageScope::isPlainSegment(cloudId) && (!hasText(groupId) || ExpenseImageScope::isPlainSegment(*groupId));
}

}  // namespace

void ExpenseImageSyncService::reportRestore(const QString& cloudId, const QString& outcome, bool report) {
    if (!report) return;
    // With a key such as "c1:purged" the same outcome of one image is logged once, however often a
    // view asks. A different outcome later, such as "c1:restored", has its own key and is still
    // logged.
    const QString key = cloudId + QLatin1Char(':') + outcome;
    if (_restoreReportKeys.contains(key)) return;
    _restoreReportKeys.insert(key);
    analytics().logExpenseImageRestore(outcome);
}

QCoro::Task<std::optional<QString>> ExpenseImageSyncService::ensureOriginal(std::optional<QString> cloudId, std::optional<QString> groupId,
                                                                            std::optional<Instant> purgedAt,
                                                                            std::optional<Instant> uploadedAt,
                                                                            std::optional<QString> imageValue, bool report) {
    // The checks run from cheapest to dearest: a file already on disk, then the markers of the
    // row, then the download. A nullopt means that there is nothing to show.
    if (!hasText(imageValue)) co_return std::nullopt;
    if (const std::optional<QString> here = ReceiptImageFiles::existingFile(*imageValue)) co_return here;
    // A personal photo whose copy into the receipts folder failed is still
    // shown from where it lies, read-only; a peer's path never is.
    if (!hasText(groupId) && ReceiptImageFiles::isUnmanagedLocalFile(*imageValue)) co_return imageValue;
    const std::optional<QString> target = ReceiptImageFiles::restoreTarget(*imageValue);
    // These rows end without a report: there is either no place to write the file or no usable id
    // to ask for.
    if (!target || !hasText(cloudId) || !plainIds(*cloudId, groupId)) co_return std::nullopt;
    // The upload marker is looked at before the purge marker, so a row with a purge time but no
    // upload time is reported as "not_uploaded".
    if (!uploadedAt) {
        reportRestore(*cloudId, QStringLiteral("not_uploaded"), report);
        co_return std::nullopt;
    }
    if (purgedAt) {
        reportRestore(*cloudId, QStringLiteral("purged"), report);
        co_return std::nullopt;
    }
    ExpenseImageCloudStorage* cloud = storage();
    // Being signed out says nothing about the image, so it is not reported as an outcome.
    if (!cloud || !cloud->isAuthenticated()) co_return std::nullopt;
    const std::optional<QByteArray> bytes = co_await cloud->downloadExpenseImage(*cloudId, kOriginalObject, groupId);
    if (!bytes) {
        reportRestore(*cloudId, QStringLiteral("download_failed"), report);
        co_return std::nullopt;
    }
    QString failure;
    try {
        // The path is handed out only after the write has succeeded; a write that raises ends as
        // "write_failed" although the bytes had arrived.
        ReceiptImageFiles::write(*target, *bytes);
        reportRestore(*cloudId, QStringLiteral("restored"), report);
        co_return target;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kExpenseImageRestoreTag, QStringLiteral("restore write failed: ") + failure);
    reportRestore(*cloudId, QStringLiteral("write_failed"), report);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ExpenseImageSyncService::ensureThumb(std::optional<QString> cloudId, std::optional<QString> groupId,
                                                                         std::optional<Instant> purgedAt,
                                                                         std::optional<Instant> uploadedAt,
                                                                         std::optional<QString> imageValue) {
    if (!hasText(imageValue)) co_return std::nullopt;
    // A local original wins over a thumbnail, so nothing is fetched for a photo that is already
    // here.
    if (const std::optional<QString> here = ReceiptImageFiles::existingFile(*imageValue)) co_return here;
    if (!hasText(groupId) && ReceiptImageFiles::isUnmanagedLocalFile(*imageValue)) co_return imageValue;
    // The same marker rules as in ensureOriginal(), but without reports: a list of thumbnails adds
    // nothing to the analytics.
    if (!hasText(cloudId) || !uploadedAt || purgedAt || !plainIds(*cloudId, groupId)) co_return std::nullopt;
    const std::optional<QString> cached = ReceiptImageFiles::thumbTarget(*imageValue);
    if (!cached) co_return std::nullopt;
    // A thumbnail cached earlier is shown without a signed-in user and without a request.
    if (QFileInfo(*cached).isFile()) co_return cached;
    ExpenseImageCloudStorage* cloud = storage();
    if (!cloud || !cloud->isAuthenticated()) co_return std::nullopt;
    const std::optional<QByteArray> bytes = co_await cloud->downloadExpenseImage(*cloudId, kThumbObject, groupId);
    if (!bytes) {
        // The upload pass marks a row even when its thumbnail was not stored, so the original may
        // exist alone. It is fetched instead, with reporting off.
        std::optional<QString> original = co_await ensureOriginal(cloudId, groupId, purgedAt, uploadedAt, imageValue, false);
        co_return original;
    }
    QString failure;
    try {
        ReceiptImageFiles::write(*cached, *bytes);
        co_return cached;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kExpenseImageRestoreTag, QStringLiteral("thumb cache write failed: ") + failure);
    // A failed cache write does not fall back to the original; that path is for a failed download
    // only.
    co_return std::nullopt;
}

// Removes the objects and leaves the row's upload marker as it is; removeCloudImage() is the
// variant that clears the marker too.
QCoro::Task<void> ExpenseImageSyncService::deleteCloudImage(QString cloudId, std::optional<QString> groupId) {
    ExpenseImageCloudStorage* cloud = storage();
    if (!cloud || !cloud->isAuthenticated()) co_return;
    // Checked here as well as in the storage class, so that a bad id ends before any request and
    // under this operation's own log text.
    if (!plainIds(cloudId, groupId)) {
        log::warning(kExpenseImageRestoreTag, QStringLiteral("cloud delete failed: not a plain id"));
        co_return;
    }
    QString failure;
    try {
        co_await cloud->deleteExpenseImage(cloudId, groupId);
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kExpenseImageRestoreTag, QStringLiteral("cloud delete failed: ") + failure);
}

QCoro::Task<void> ExpenseImageSyncService::removeCloudImage(QString cloudId, std::optional<QString> groupId) {
    ExpenseImageCloudStorage* cloud = storage();
    if (!cloud || !cloud->isAuthenticated()) co_return;
    if (!plainIds(cloudId, groupId)) {
        log::warning(kExpenseImageRestoreTag, QStringLiteral("cloud remove failed: not a plain id"));
        co_return;
    }
    QString failure;
    try {
        co_await cloud->deleteExpenseImage(cloudId, groupId);
        // The objects go first, the marker second. The marker is cleared in the expenses table of
        // the scope; attachment rows are not touched.
        co_await cloud->clearExpenseImageMarker(cloudId, groupId);
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kExpenseImageRestoreTag, QStringLiteral("cloud remove failed: ") + failure);
}

QCoro::Task<void> ExpenseImageSyncService::replaceCloudImage(QString cloudId) {
    // The removal must be over before the pass starts: old and new photo share the same object
    // paths, so a late removal would delete the new upload. No group id is passed, so this serves
    // personal expenses. The pass picks only rows whose local image_uploaded_at is null, and
    // nothing here clears that column, so it has to be null already.
    co_await removeCloudImage(cloudId);
    co_await kick();
}

}  // namespace quillet
