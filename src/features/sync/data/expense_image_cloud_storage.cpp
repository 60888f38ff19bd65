/*
 * Moves receipt photos in and out of the storage bucket and writes the upload markers on the
 * matching backend rows. Uploads, downloads, deletes and marker updates first ask scope() which
 * ledger they act for, and stop without a request when it gives none. The object path or the
 * filtered update is then built and sent inside a try block, where a raised error becomes a log
 * line plus false or nullopt. Callers therefore learn of a failure from the return value alone,
 * and of a failed delete not at all.
 */
#include "features/sync/data/expense_image_cloud_storage.h"

#include "base/error.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "features/sync/domain/sync_row_format.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"

#include <qcoro/qcorotask.h>

#include <QMimeDatabase>

namespace quillet {

namespace {

constexpr auto kTag = u"ExpenseImageCloud";

// Names and ids that come from rows are single path segments: a name with a
// folder in it is cut to its last part, an empty or dot name is refused.
QString segmentOrThrow(const QString& text) {
    // The text is compared whole and never shortened here: "a/b" raises. The callers run this
    // inside their try blocks while building the path, so a bad name ends as a logged failure
    // before anything is sent.
    if (!ExpenseImageScope::isPlainSegment(text)) throw Error(QStringLiteral("not a plain name: ") + text);
    return text;
}

QString contentTypeOf(const QString& fileName) {
    // MatchExtension looks at the name alone, so the bytes play no part. A name without a known
    // extension comes back as application/octet-stream and is then sent as image/jpeg.
    const QString type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    return type.isEmpty() || type == QLatin1String("application/octet-stream") ? QStringLiteral("image/jpeg") : type;
}

}  // namespace

ExpenseImageCloudStorage::ExpenseImageCloudStorage(BackendClient& client) : _client(client) {}

bool ExpenseImageCloudStorage::isAuthenticated() const {
    const auto user = _client.auth().currentUser();
    // A user with an empty id counts as signed out, because the id becomes the first path segment
    // and the owner filter of the personal space.
    return user && !user->id.isEmpty();
}

std::optional<ExpenseImageScope> ExpenseImageCloudStorage::scope(const std::optional<QString>& groupId) const {
    // Every operation needs a signed-in user, also in a shared ledger.
    const auto user = _client.auth().currentUser();
    if (!user || user->id.isEmpty()) return std::nullopt;
    // An empty group id means the personal space, just like an absent one. A group id that is not
    // plain gives no scope at all instead of falling through, so a shared ledger's photo cannot
    // end up in the user's own folder.
    if (groupId && !groupId->isEmpty()) {
        // A group id from a row names a folder of the bucket: "a/../b" must not.
        if (!ExpenseImageScope::isPlainSegment(*groupId)) {
            log::warning(kTag, QStringLiteral("not a plain group id"));
            return std::nullopt;
        }
        return ExpenseImageScope::shared(*groupId);
    }
    return ExpenseImageScope::personal(user->id);
}

QCoro::Task<bool> ExpenseImageCloudStorage::uploadExpenseImage(QString cloudId, QString fileName, QByteArray bytes, std::optional<QString> groupId) {
    const std::optional<ExpenseImageScope> where = scope(groupId);
    if (!where) co_return false;
    QString failure;
    try {
        StorageUploadOptions options;
        options.contentType = contentTypeOf(fileName);
        options.cacheControlSeconds = 3600;
        // The object names are fixed for each cloud id, so a repeated upload meets the object of
        // the earlier one. Upsert lets it overwrite that object.
        options.upsert = true;
        co_await _client.storage(bucket).upload(where->objectPath(segmentOrThrow(cloudId), segmentOrThrow(fileName)), bytes, options);
        co_return true;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("upload failed: ") + failure);
    co_return false;
}

QCoro::Task<std::optional<QByteArray>> ExpenseImageCloudStorage::downloadExpenseImage(QString cloudId, QString fileName, std::optional<QString> groupId) {
    const std::optional<ExpenseImageScope> where = scope(groupId);
    if (!where) co_return std::nullopt;
    QString failure;
    try {
        // A nullopt stands for a missing scope as well as for a refused name or a failed request;
        // only the log tells them apart.
        co_return co_await _client.storage(bucket).download(where->objectPath(segmentOrThrow(cloudId), segmentOrThrow(fileName)));
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("download failed: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<void> ExpenseImageCloudStorage::deleteExpenseImage(QString cloudId, std::optional<QString> groupId) {
    const std::optional<ExpenseImageScope> where = scope(groupId);
    if (!where) co_return;
    QString failure;
    try {
        // allPaths() joins the id unchecked, so it is tested here. The original and the thumbnail
        // go in one request.
        co_await _client.storage(bucket).remove(where->allPaths(segmentOrThrow(cloudId)));
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("delete failed: ") + failure);
}

// Does the work of both mark operations. The table comes as its own argument because a scope
// carries two, one for expenses and one for attachments.
QCoro::Task<bool> ExpenseImageCloudStorage::markUploaded(QString table, ExpenseImageScope where, QString cloudId, QDateTime uploadedAt,
                                                         QString failureLog) {
    QString failure;
    try {
        Json values = Json::object();
        values["image_uploaded_at"] = toStd(Instant::fromDateTime(uploadedAt).toUtc().toIso8601());
        // A new upload also ends an earlier purge. The null is sent explicitly, since a key left
        // out would keep the old value.
        values["image_purged_at"] = nullptr;
        const std::vector<Json> updated = co_await _client.from(table)
                                              .update(std::move(values))
                                              .eq(where.ownerColumn, toStd(where.ownerValue))
                                              .eq(QStringLiteral("cloud_id"), toStd(cloudId))
                                              .select(QStringLiteral("cloud_id"))
                                              .rows();
        // An update whose filters match no row raises nothing, so the returned cloud ids are what
        // shows that a row was marked. An empty list gives false without a log line.
        co_return !updated.empty();
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, failureLog + failure);
    co_return false;
}

QCoro::Task<bool> ExpenseImageCloudStorage::markExpenseImageUploaded(QString cloudId, QDateTime uploadedAt, std::optional<QString> groupId) {
    const std::optional<ExpenseImageScope> where = scope(groupId);
    if (!where) co_return false;
    co_return co_await markUploaded(where->expensesTable, *where, cloudId, uploadedAt, QStringLiteral("mark uploaded failed: "));
}

QCoro::Task<bool> ExpenseImageCloudStorage::markAttachmentUploaded(QString cloudId, QDateTime uploadedAt, std::optional<QString> groupId) {
    const std::optional<ExpenseImageScope> where = scope(groupId);
    if (!where) co_return false;
    co_return co_await markUploaded(where->attachmentsTable, *where, cloudId, uploadedAt, QStringLiteral("mark attachment uploaded failed: "));
}

QCoro::Task<bool> ExpenseImageCloudStorage::clearExpenseImageMarker(QString cloudId, std::optional<QString> groupId) {
    const std::optional<ExpenseImageScope> where = scope(groupId);
    if (!where) co_return false;
    QString failure;
    try {
        Json values = Json::object();
        // With both markers null the row reads as never uploaded and never purged.
        values["image_uploaded_at"] = nullptr;
        values["image_purged_at"] = nullptr;
        co_await _client.from(where->expensesTable)
            .update(std::move(values))
            .eq(where->ownerColumn, toStd(where->ownerValue))
            .eq(QStringLiteral("cloud_id"), toStd(cloudId))
            .execute();
        // Unlike markUploaded(), this reports success even when no row matched, as the changed
        // rows are not asked for.
        co_return true;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("clear marker failed: ") + failure);
    co_return false;
}

}  // namespace quillet
