/*
 * Turns a sync status into its qualified name; error leaves the switch for the final return, which
 * also covers values outside the enum.
 */
#include "features/sync/domain/sync_status.h"

namespace quillet {

QString syncStatusText(SyncStatus status) {
    switch (status) {
        case SyncStatus::idle: return QStringLiteral("SyncStatus.idle");
        case SyncStatus::syncing: return QStringLiteral("SyncStatus.syncing");
        case SyncStatus::synced: return QStringLiteral("SyncStatus.synced");
        case SyncStatus::error: break;
    }
    return QStringLiteral("SyncStatus.error");
}

}  // namespace quillet
