#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

class Row;

// The pull cursor as the one row of `sync_meta` holds it.
struct SyncMeta {
    std::optional<QDateTime> lastSyncAt;  // local time
    // The highest backend `sync_version` a pull applied; 0: no pull completed.
    qint64 lastSyncVersion = 0;
    std::optional<QString> syncUserId;

    bool hasHistory() const { return lastSyncAt.has_value() || lastSyncVersion > 0; }

    // `id` 1, `last_sync_at` as local ISO-8601 text without a zone, the version
    // and the user id (NULL when absent).
    Row toRow() const;
    // None when `last_sync_at` is set but does not parse.
    static std::optional<SyncMeta> fromRow(const Row& row);

    bool operator==(const SyncMeta& other) const = default;
};

}  // namespace quillet
