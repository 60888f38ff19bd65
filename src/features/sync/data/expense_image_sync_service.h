#pragma once

#include "core/time/instant.h"
#include "features/receipt/data/receipt_image_encoder.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AnalyticsService;
class BackendClient;
class Database;
class ExpenseImageCloudStorage;
class Preferences;

// Keeps the receipt photos and photo memos of expenses in the backend's
// "expense-images" bucket and brings them back when a file is missing here.
// Uploads run one at a time: a kick during a run asks that run for one more
// pass and waits for it. Nothing is raised to the caller; failures are
// logged and reported as sync telemetry.
class ExpenseImageSyncService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        BackendClient* client = nullptr;
        std::function<std::shared_ptr<Database>()> database;
        std::shared_ptr<Preferences> preferences;  // `first_login_merge_pending` pauses uploads
        // The personal push session; personal rows upload only while it is on.
        std::function<bool()> pushSessionActive;
        // The platform's own compressor; none on the desktop (re-encoded on a worker).
        std::shared_ptr<NativeImageCompressor> nativeCompressor;
        AnalyticsService* analytics = nullptr;  // none: the process instance
    };

    static constexpr int kOriginalLongEdge = 1600;
    static constexpr int kOriginalQuality = 80;
    static constexpr int kThumbLongEdge = 400;
    static constexpr int kThumbQuality = 70;
    static constexpr int kPageRows = 20;
    static constexpr int kAttemptsPerTable = 20;
    static constexpr int kRowsPerTable = 500;

    explicit ExpenseImageSyncService(Dependencies dependencies, QObject* parent = nullptr);
    ~ExpenseImageSyncService() override;

    // What one table walk of the last pass did: rows examined, uploads tried.
    struct WalkCount {
        QString table;
        int rows = 0;
        int attempts = 0;
    };

    QCoro::Task<void> kick();
    bool isRunning() const { return _running; }
    int passCount() const { return _passes; }
    const std::vector<WalkCount>& lastPassWalks() const { return _lastPassWalks; }

    // The local path of an image, downloaded from the bucket when the file is
    // missing here; none when it cannot be had. Writes go only to the
    // receipts folder under the stored file name.
    QCoro::Task<std::optional<QString>> ensureOriginal(std::optional<QString> cloudId, std::optional<QString> groupId,
                                                       std::optional<Instant> purgedAt, std::optional<Instant> uploadedAt,
                                                       std::optional<QString> imageValue, bool report = true);
    // A path good for a thumbnail: the full image when here, else the cached
    // or downloaded thumbnail, else the restored full image.
    QCoro::Task<std::optional<QString>> ensureThumb(std::optional<QString> cloudId, std::optional<QString> groupId,
                                                    std::optional<Instant> purgedAt, std::optional<Instant> uploadedAt,
                                                    std::optional<QString> imageValue);

    // Deletes both stored objects of a row (its expense cloud id or attachment id).
    QCoro::Task<void> deleteCloudImage(QString cloudId, std::optional<QString> groupId = std::nullopt);
    // Deletes them and clears the backend row's upload and purge markers.
    QCoro::Task<void> removeCloudImage(QString cloudId, std::optional<QString> groupId = std::nullopt);
    // A personal expense's image changed: remove the stored one, then upload.
    QCoro::Task<void> replaceCloudImage(QString cloudId);

    const QString& lastCompressor() const { return _encoder.lastCompressor(); }

Q_SIGNALS:
    void runFinished();

private:
    struct TableWalk;
    struct PendingImage {
        const TableWalk* table = nullptr;
        QVariant localId;  // personal rows
        QString cloudId;
        QString groupId;   // shared rows
        QString imageValue;
    };

    QCoro::Task<void> uploadPass();
    QCoro::Task<void> walkTable(const TableWalk& table);
    QCoro::Task<bool> uploadRow(PendingImage image);
    // Personal rows may leave for the signed-in account: it owns them, or nobody does yet.
    bool personalRowsBelongToSignedInUser() const;
    bool tableHasColumns(Database& db, const QString& table, const QStringList& columns);
    void reportRestore(const QString& cloudId, const QString& outcome, bool report);
    ExpenseImageCloudStorage* storage();
    std::shared_ptr<Database> database() const;
    AnalyticsService& analytics() const;

    Dependencies _dependencies;
    std::unique_ptr<ExpenseImageCloudStorage> _storage;
    ReceiptImageEncoder _encoder;
    QSet<QString> _compressionFailureKeys;
    QSet<QString> _restoreReportKeys;
    std::vector<WalkCount> _lastPassWalks;
    bool _running = false;
    bool _rerunRequested = false;
    int _passes = 0;
};

}  // namespace quillet
