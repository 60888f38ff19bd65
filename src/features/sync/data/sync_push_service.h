#pragma once

#include "data/row_push_target.h"
#include "features/sync/data/push_slot_gate.h"
#include "features/sync/domain/sync_push_session_event.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

template <typename T>
class SharedTask;
class BackendClient;
class Database;
class Preferences;
class SyncCloudDataSource;
struct SyncTable;

// The one entry through which every local write of a synced table reaches
// the backend at once. Stores write their row, stamp it, set `is_dirty` and
// hand it here without waiting. While the push session is on (signed in,
// desktop session active, cloud sync enabled) the row is pushed after a
// session check; whatever cannot be pushed stays dirty, a deletion waits in
// `pending_deletes`. No push ever raises an error to its caller.
class SyncPushService : public QObject, public RowPushTarget {
    Q_OBJECT
public:
    struct Dependencies {
        BackendClient* client = nullptr;  // none: nobody is signed in
        std::function<QString()> deviceId;
        std::shared_ptr<Preferences> preferences;  // none: the flags are not stored
        // The shared connection; the default is ExpenseDatabase's open one.
        std::function<std::shared_ptr<Database>()> database;
    };

    static constexpr qint64 kBackgroundValidationIntervalMs = 60'000;
    // How long a passed session check also answers for the next pushes: a
    // burst then costs one check, not one per row. Far shorter than the
    // background validation, and any refusal still ends the session at once.
    static constexpr qint64 kSessionCheckReuseMs = 5'000;
    // Pushes that talk to the backend at once: the network layer opens as
    // many connections to one host, so more would only queue there.
    static constexpr int kConcurrentPushes = 6;

    explicit SyncPushService(Dependencies dependencies, QObject* parent = nullptr);
    ~SyncPushService() override;

    // The process-wide instance (created on first use without a backend);
    // start-up gives it its dependencies with configure().
    static SyncPushService& instance();
    void configure(Dependencies dependencies);
    // What start-up configured; the pull and the image upload reach the
    // backend and the database through the same.
    const Dependencies& dependencies() const { return _dependencies; }

    // The push operations; callers normally do not wait for them.
    QCoro::Task<void> pushRowAsync(QString table, Row row);
    // The record of a single-record table (`budgets` unless told otherwise).
    QCoro::Task<void> pushSingleton(Row row, QString table = QStringLiteral("budgets"));
    QCoro::Task<void> pushDeleteAsync(QString table, QVariant localId, std::optional<QString> cloudId = std::nullopt);

    // RowPushTarget: the same pushes, started without waiting.
    void pushRow(const QString& table, const Row& row) override;
    QCoro::Task<void> pushRowAwaited(QString table, Row row) override { return pushRowAsync(std::move(table), std::move(row)); }
    void pushDelete(const QString& table, const QString& localId, const std::optional<QString>& cloudId) override;
    bool isPushSessionActive() const override { return _sessionActive; }

    // One push of a row at a time across the per-row push and the push of
    // dirty rows: the dirty push claims each row it sends. False when a
    // per-row push of it is under way (that push sends it or leaves it dirty).
    bool claimRowForDirtyPush(const QString& table, const QVariant& localId);
    // Ends a claim; a write of the row made meanwhile is pushed now.
    void releaseDirtyPushClaim(const QString& table, const QVariant& localId);

    // Queues a deletion for a later retry on the given connection (inside the
    // caller's own transaction if it has one). Errors reach the caller.
    static void recordPendingDeleteRow(Database& database, const QString& cloudTable, const QString& cloudId);
    // Queues, in one statement, a deletion for each row that `fromRows` ("FROM
    // expenses WHERE id IN (?, …)", bound to `values`) gives, its cloud id
    // read from `cloudIdColumn`; one already queued is left as it is.
    static void insertPendingDeletesOf(Database& database, const QString& cloudTable, const QString& cloudIdColumn,
                                       const QString& fromRows, const QVariantList& values, qint64 createdAtMs);

    void setSessionActive(bool active, std::optional<QString> userId = std::nullopt);
    void setCloudSyncEnabled(bool enabled);
    bool isCloudSyncEnabled() const { return _cloudSyncEnabled; }
    void expireSession();
    bool isSessionActive() const { return _sessionActive; }

    // Waits for the row pushes under way, at most n + 5 seconds for n of
    // them (5 to 15 seconds); used by sign-out before the local purge.
    QCoro::Task<void> waitForInFlightCompletion();
    int inFlightCount() const { return _inFlight; }
    static qint64 inFlightWaitTimeoutMs(int inFlight);
    // Pushes between their session check and the end of their write.
    int pushesOnTheWire() const { return _slots.inUse(); }

Q_SIGNALS:
    // The broadcast stream of push-session events; the desktop session listens.
    void sessionEvent(const quillet::SyncPushSessionEvent& event);

private:
    enum class Preflight { passed, ended, noAnswer };

    SyncCloudDataSource& dataSource();
    std::optional<QString> currentUserId() const;
    std::shared_ptr<Database> database() const;
    QString inactiveErrorType() const;

    QCoro::Task<void> pushOnce(const SyncTable& table, Row row, std::optional<QString> capturedUser);
    QCoro::Task<Preflight> preflight();
    QCoro::Task<Preflight> checkSession();
    static QString preflightErrorType(Preflight check);
    static QString rowKey(const QString& table, const QVariant& localId);
    void startBackgroundValidation();
    QCoro::Task<void> backgroundValidation();
    void confirmSession(const std::optional<QString>& expiresAt);
    void switchOff();

    std::optional<QString> assignCloudId(const SyncTable& table, const QVariant& localId, const Row& row);
    void setDirty(const QString& table, const QVariant& localId, bool dirty, const std::optional<QVariant>& pushedUpdatedAt = std::nullopt);
    void queuePendingDelete(const QString& cloudTable, const QString& cloudId);
    void clearPendingDelete(const QString& cloudTable, const QString& cloudId);

    Dependencies _dependencies;
    std::unique_ptr<SyncCloudDataSource> _dataSource;
    bool _sessionActive = false;
    bool _cloudSyncEnabled = true;
    std::optional<qint64> _lastValidatedAtMs;
    std::optional<qint64> _sessionCheckPassedAtMs;
    // The check under way, which the pushes that start meanwhile share.
    std::shared_ptr<SharedTask<Preflight>> _sessionCheckInFlight;
    int _inFlight = 0;
    PushSlotGate _slots{kConcurrentPushes};
    // One push in flight per row, by either path: a newer write of a row
    // that is still being pushed waits here and is pushed when the earlier
    // push ends.
    std::map<QString, std::optional<Row>> _rowsInFlight;
};

}  // namespace quillet
