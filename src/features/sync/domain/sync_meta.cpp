/*
 * Converts the sync cursor to its database row and back. The time travels as text, and text that
 * does not parse rejects the whole row instead of yielding a cursor that silently lacks its time.
 */
#include "features/sync/domain/sync_meta.h"

#include "core/database/row.h"
#include "core/time/instant.h"

namespace quillet {

Row SyncMeta::toRow() const {
    return Row{{QStringLiteral("id"), qint64(1)},
               {QStringLiteral("last_sync_at"),
                lastSyncAt ? QVariant(Instant::fromDateTime(*lastSyncAt).toLocal().toIso8601()) : QVariant()},
               {QStringLiteral("last_sync_version"), lastSyncVersion},
               {QStringLiteral("sync_user_id"), nullable(syncUserId)}};
}

std::optional<SyncMeta> SyncMeta::fromRow(const Row& row) {
    SyncMeta meta;
    const QString lastAt = row.value(QStringLiteral("last_sync_at")).toString();
    // A NULL time reads as an empty string, so a row written without a sync time loads with
    // lastSyncAt unset.
    if (!lastAt.isEmpty()) {
        const std::optional<Instant> parsed = Instant::parse(lastAt);
        if (!parsed) return std::nullopt;
        meta.lastSyncAt = parsed->toLocal().toDateTime();
    }
    meta.lastSyncVersion = row.value(QStringLiteral("last_sync_version")).toLongLong();
    const QString user = row.value(QStringLiteral("sync_user_id")).toString();
    if (!user.isEmpty()) meta.syncUserId = user;
    return meta;
}

}  // namespace quillet
