#pragma once

#include "features/sync/domain/sync_result.h"

#include <QString>

#include <variant>

namespace quillet {

struct SyncIdle {
    bool operator==(const SyncIdle&) const = default;
};
struct SyncSyncing {
    bool operator==(const SyncSyncing&) const = default;
};
struct SyncSynced {
    SyncResult result;
    bool operator==(const SyncSynced&) const = default;
};
struct SyncError {
    QString message;
    bool operator==(const SyncError&) const = default;
};

// What the screens show of synchronisation; replaced whole on every change.
using SyncUiState = std::variant<SyncIdle, SyncSyncing, SyncSynced, SyncError>;

// "SyncUiState.idle()", "SyncUiState.synced(result: ...)", "SyncUiState.error(message: ...)".
QString syncUiStateText(const SyncUiState& state);

}  // namespace quillet
