#pragma once

#include "base/json.h"
#include "base/result.h"
#include "features/sync/domain/sync_meta.h"
#include "features/sync/domain/sync_result.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class Database;
class Preferences;
class Row;
class SyncCloudDataSource;
class SyncLocalDataSource;
class SyncPullWriter;
class SyncPushService;
struct SyncTable;

// The steps of personal synchronisation over the local database and the
// backend: the full pull, the incremental pull with its backfill of tables
// never read whole, the push of dirty rows and the retry of queued
// deletions. The one pull cursor never moves past a change that could not
// be applied. Steps answer Result values; nothing raises to the service.
class SyncRepository {
public:
    struct Dependencies {
        BackendClient* client = nullptr;  // none: nobody can be signed in
        std::function<QString()> deviceId;
        std::function<std::shared_ptr<Database>()> database;
        std::shared_ptr<Preferences> preferences;  // where the owner of the local rows is kept
        qint64 settleRetryDelayMs = 500;
        // The per-row pushes: the dirty push claims the rows it sends from it,
        // so that two pushes of one row never race. None: nothing to share with.
        SyncPushService* pushService = nullptr;
    };

    static constexpr qint64 kSettleRetryDelayMs = 500;
    static constexpr int kSettleRetryCount = 1;
    // Rows of one job of the pull's writes on the database worker: one
    // transaction's (`SyncLocalDataSource::kUpsertBatchSize`). Between two
    // jobs the worker waits for the window's thread to hand it the next, so
    // a write of the window meanwhile gets the file's write lock at its next
    // try rather than racing back-to-back transactions.
    static constexpr int kRowsPerTurn = 50;

    explicit SyncRepository(Dependencies dependencies);
    ~SyncRepository();

    bool isAuthenticated() const;
    std::optional<QString> currentUserId() const;

    SyncMeta getSyncMeta();
    int getTotalLocalRowCount();
    // Cursor back to 0 and no upload markers, so the next pull reads everything.
    void resetSyncMeta();

    // The failure of a session check that got no answer: it says nothing
    // about the session.
    static inline const QString kSessionCheckNoAnswer = QStringLiteral("desktop_session_validation_failed");

    // The expiry of this device's active desktop session, or the reason there is none.
    QCoro::Task<Result<std::optional<QDateTime>>> validateDesktopSession();

    QCoro::Task<Result<SyncResult>> pullAll();
    QCoro::Task<Result<SyncResult>> pullIncremental(bool advanceLastSyncAt);

    int markUnsyncedExpenseRowsDirty();
    QCoro::Task<Result<int>> pushDirty();
    QCoro::Task<Result<int>> retryPendingDeletes();

    // The local rows may be pushed for the signed-in user: nobody owns them
    // yet, or that user does.
    bool localDataBelongsToCurrentUser() const;

    SyncLocalDataSource& local() { return *_local; }
    SyncCloudDataSource* cloud() { return _cloud.get(); }

    // "success(pushed=0,pulled=3,errors=0)" or "failure(message)".
    static QString syncResultLabel(const Result<SyncResult>& result);

private:
    struct CloudFetchResult {
        std::vector<Json> rows;
        std::vector<Json> deletedRows;
        std::optional<QString> error;
    };
    // The highest version the user's rows had before the reads of a pass
    // began. Every change at or below it already existed when each table's
    // read started, so that read saw it; a change landing during the reads
    // gets a higher version. The cursor therefore never passes it, even when
    // another table's read returned higher versions.
    struct VersionSnapshot {
        qint64 version = 0;
        QStringList errors;
    };
    struct BackfillResult {
        int pulled = 0;
        QStringList errors;
    };
    struct ApplyCount {
        int written = 0;
        int failed = 0;
    };

    QCoro::Task<VersionSnapshot> readVersionSnapshot();
    QCoro::Task<CloudFetchResult> fetchCloudData(const SyncTable& table, bool includeDeleted);
    QCoro::Task<CloudFetchResult> fetchChangedData(const SyncTable& table, qint64 since);
    // Empties each row of `fetched` once it is written (the vector keeps its
    // size), so a large table's rows are freed a batch at a time rather than
    // all at once when the pass ends.
    QCoro::Task<ApplyCount> applyFetchedRows(const SyncTable& table, CloudFetchResult& fetched);
    // A full read of a table includes its deleted rows when the table asks
    // for it, or when local rows already carry a backend identity: deletions
    // made elsewhere must reach them.
    bool fullReadIncludesDeleted(const SyncTable& table);
    QCoro::Task<void> pullGifticonImages();
    // A table's coverage and the cursor, written on the database worker
    // (`SyncPullWriter`); when the repository or its client went meanwhile,
    // the work ends there.
    QCoro::Task<void> markTableCovered(QString table);
    QCoro::Task<void> writeCursor(SyncMeta meta);

    QCoro::Task<Result<SyncResult>> pullIncrementalOnce(bool advanceLastSyncAt);
    QCoro::Task<BackfillResult> backfillUncoveredTables(qint64 since);
    // Writes a table's changes of one pass in version order; the cap lowers
    // to just below the first change that could not be applied.
    QCoro::Task<int> applyChangesOfTable(const SyncTable& table, std::vector<Json> rows,
                                         std::optional<qint64>& cap, QStringList& errors);

    // A backend row marked deleted, and the identity its deletion names
    // (`cloud_id`, else `id`; empty when it has neither).
    static bool isDeletedRow(const Json& row);
    static QString deletedIdOf(const Json& row);

    Json localToCloud(const SyncTable& table, const Row& row) const;
    static Json cloudToLocalSingleton(const Json& row);
    void recordLocalDataOwner();
    // The backend client was destroyed: no user, no backend, no more work.
    void forgetClient();

    Dependencies _dependencies;
    std::unique_ptr<SyncLocalDataSource> _local;
    // The pulled rows' merge, on the database worker.
    std::unique_ptr<SyncPullWriter> _writer;
    std::unique_ptr<SyncCloudDataSource> _cloud;
    // Expires with the repository or its backend client: a pull that yields
    // between batches checks it before going on.
    std::shared_ptr<const int> _lifetime = std::make_shared<const int>(0);
    QMetaObject::Connection _clientGone;
};

}  // namespace quillet
