#pragma once

#include "base/json.h"
#include "platform/backend/backend_client.h"

namespace quillet::devbackend {
class DevBackend;
}

#include <QString>

#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet::test {

// The user's phone, as a second signed-in client of the same account. It
// writes the backend's sync tables as the mobile edition does: rows carry
// `source_device` "mobile", a cloud id of their own and UTC times; deletions
// are soft (`deleted_at`); the backend gives every write its `sync_version`.
// The features that the phone takes part in add their steps here.
class PhoneSimulator {
public:
    explicit PhoneSimulator(std::unique_ptr<BackendClient> client) : _client(std::move(client)) {}
    BackendClient& client() { return *_client; }
    QString userId() const;

    // Writes (inserts or replaces) a row of a sync table, e.g. "sync_incomes".
    // Missing `cloud_id` (row tables), `created_at` and `updated_at` are
    // filled in; `updatedAtMs` sets the change time (default: now). Returns
    // the row as sent.
    QCoro::Task<Json> writeRow(QString cloudTable, Json row, qint64 updatedAtMs = 0);
    // The same write landing on the backend at this very moment, with no
    // request of its own: for an edit that must fall between two requests of
    // the desktop (from a request-log observer).
    Json writeRowNow(devbackend::DevBackend& backend, const QString& cloudTable, Json row, qint64 updatedAtMs = 0);
    QCoro::Task<void> softDelete(QString cloudTable, QString cloudId, qint64 deletedAtMs = 0);
    // The live rows of the account in that table, as the phone reads them.
    QCoro::Task<std::vector<Json>> liveRows(QString cloudTable);

    // Shared ledgers, as another member's phone takes part in them: the group
    // procedures, and rows written in the group under this member's name.
    QCoro::Task<QString> createSharedGroup(QString name);  // the group id
    QCoro::Task<QString> createSharedInvite(QString groupId);  // the invite code
    QCoro::Task<void> acceptSharedInvite(QString inviteCode);
    QCoro::Task<void> removeSharedMember(QString groupId, QString memberUserId);
    // Writes a row of a `sync_shared_` table into the group; a missing
    // `cloud_id` and the times are filled in, the creator is this member.
    QCoro::Task<Json> writeSharedRow(QString sharedTable, QString groupId, Json row, qint64 updatedAtMs = 0);
    QCoro::Task<void> softDeleteShared(QString sharedTable, QString groupId, QString cloudId, qint64 deletedAtMs = 0);

    static QString utcText(qint64 millis);

private:
    Json prepared(const QString& cloudTable, Json row, qint64 updatedAtMs) const;

    std::unique_ptr<BackendClient> _client;
};

}  // namespace quillet::test
