/*
 * Describes the UI state as text by visiting the variant with one overload per alternative, so a
 * state added without its overload fails to compile. The synced text embeds the result's own
 * rendering, the error text its message.
 */
#include "features/sync/domain/sync_ui_state.h"

namespace quillet {

QString syncUiStateText(const SyncUiState& state) {
    struct Text {
        QString operator()(const SyncIdle&) const { return QStringLiteral("SyncUiState.idle()"); }
        QString operator()(const SyncSyncing&) const { return QStringLiteral("SyncUiState.syncing()"); }
        QString operator()(const SyncSynced& synced) const {
            return QStringLiteral("SyncUiState.synced(result: ") + synced.result.toString() + QLatin1Char(')');
        }
        QString operator()(const SyncError& error) const {
            return QStringLiteral("SyncUiState.error(message: ") + error.message + QLatin1Char(')');
        }
    };
    return std::visit(Text{}, state);
}

}  // namespace quillet
