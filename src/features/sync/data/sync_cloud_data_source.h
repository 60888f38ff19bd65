#pragma once

#include "base/json.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;

// The backend's answer about this device's desktop session.
struct SyncSessionStatus {
    static inline const QString noAuth = QStringLiteral("no_auth");
    static inline const QString sessionExpired = QStringLiteral("session_expired");
    static inline const QString active = QStringLiteral("active");

    QString status;
    std::optional<QString> expiresAt;  // the backend's `expires_at` text when active

    bool isActive() const { return status == active; }
};

// Reads and writes the rows of the backend's per-user sync tables (named by
// their backend names) and checks and extends this device's desktop session.
// The signed-in user is read from the client at every call.
class SyncCloudDataSource {
public:
    using DeviceIdSource = std::function<QString()>;

    static constexpr int kPageSize = 1000;
    static constexpr int kUpsertChunkSize = 200;
    static constexpr int kSessionSeconds = 1800;
    // A session check must answer in bounded time: a push waits for it.
    static constexpr int kSessionCheckTimeoutMs = 10000;

    SyncCloudDataSource(BackendClient& client, DeviceIdSource deviceId);

    bool isAuthenticated() const;

    // Live rows of the user; signed out: none, no request. Errors are raised.
    QCoro::Task<std::vector<Json>> getAllRows(QString table);
    // Rows, soft-deleted ones too, with `sync_version` > sinceVersion.
    QCoro::Task<std::vector<Json>> getChangedRows(QString table, qint64 sinceVersion);
    // The highest `sync_version` of the user's rows, deleted ones too; 0 when
    // there are none or nobody is signed in. Errors are raised.
    QCoro::Task<qint64> getLatestVersion(QString table);
    // The number of rows sent; 0 when empty, signed out or any request failed.
    QCoro::Task<int> upsertRows(QString table, std::vector<Json> rows);
    // Sets `deleted_at` of the user's row with that cloud id; true when the
    // request succeeded, matched or not.
    QCoro::Task<bool> softDelete(QString table, QString cloudId);
    // None when the check got no answer.
    QCoro::Task<std::optional<SyncSessionStatus>> validateSession();
    QCoro::Task<std::optional<SyncSessionStatus>> extendSession();

    // Rows grouped by column set (first-seen order), cut into chunks of 200,
    // each row carrying the given user id.
    static std::vector<std::vector<Json>> buildUpsertPayloads(const std::vector<Json>& rows, const QString& userId);
    // The telemetry type of an upsert error.
    static QString classifyUpsertError(const std::exception& error);

    // Now in UTC as ISO-8601 text with "Z" (three fraction digits, so that
    // texts compare in time order).
    static QString nowUtcText(qint64 plusSeconds = 0);

private:
    std::optional<QString> userId() const;
    QCoro::Task<std::vector<Json>> readPaged(QString table, std::optional<qint64> sinceVersion);

    BackendClient& _client;
    DeviceIdSource _deviceId;
};

}  // namespace quillet
