#pragma once

#include <QString>

namespace quillet {

// What the sync service is doing: nothing yet, a run, or how the last one ended.
enum class SyncStatus { idle, syncing, synced, error };

// "SyncStatus.idle" and so on.
QString syncStatusText(SyncStatus status);

}  // namespace quillet
