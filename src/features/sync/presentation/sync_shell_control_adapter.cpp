/*
 * Lets the shell's sync control drive the sync view model and mirrors the model's state for it. A
 * state change updates the stored time, failure and syncing flag before the signals go out, so a
 * slot that queries the adapter reads the new values. The override builds the adapter on the view
 * model and seeds its last sync time from the stored cursor.
 */
#include "features/sync/presentation/sync_shell_control_adapter.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/presentation/sync_view_model.h"
#include "l10n/app_language.h"

namespace quillet {

SyncShellControlAdapter::SyncShellControlAdapter(std::shared_ptr<SyncViewModel> viewModel) : _viewModel(std::move(viewModel)) {
    // The signal reports only later changes, so a run already under way has to be picked up here.
    _syncing = std::holds_alternative<SyncSyncing>(_viewModel->state());
    connect(_viewModel.get(), &SyncViewModel::stateChanged, this, [this] {
        const SyncUiState& state = _viewModel->state();
        const bool syncing = std::holds_alternative<SyncSyncing>(state);
        if (const auto* synced = std::get_if<SyncSynced>(&state); synced && synced->result.syncedAt.isValid())
            _lastSyncAt = synced->result.syncedAt;
        std::optional<QString> failure;
        if (const auto* error = std::get_if<SyncError>(&state)) failure = rowFailureText(error->message);
        // A finished run sets or clears the failure; while the state is idle or syncing, the
        // previous one stays readable.
        if (std::holds_alternative<SyncSynced>(state) || std::holds_alternative<SyncError>(state)) _lastFailure = failure;
        // Only a flip is announced: going from synced to error emits no syncingChanged.
        if (syncing != _syncing) {
            _syncing = syncing;
            emit syncingChanged(syncing);
        }
        if (failure) emit rowsFailed(*failure);
    });
}

std::optional<QString> SyncShellControlAdapter::rowFailureText(const QString& errors) {
    const QStringList tables = syncTablesNamedIn(errors.split(QLatin1Char('\n')));
    if (tables.isEmpty()) return std::nullopt;
    return tr3(QStringLiteral("동기화하지 못한 행이 있어요: "), QStringLiteral("同期できなかった行があります: "),
               QStringLiteral("A row failed to sync: ")) +
           tables.join(QStringLiteral(", "));
}

QString SyncShellControlAdapter::describeSyncTime(const QDateTime& time) const {
    return SyncViewModel::formatLastSyncAt(time);
}

void SyncShellControlAdapter::syncNow() { fireAndForget(_viewModel->syncNow(), QStringLiteral("SyncShell")); }

Override syncShellControlOverride() {
    return shellSyncControlProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<ShellSyncControl> {
            auto adapter = std::make_shared<SyncShellControlAdapter>(ref.read(syncViewModelProvider));
            // A failed read costs only the time of the last run; the adapter is still returned.
            try {
                adapter->setLastSyncAt(ref.read(syncRepositoryProvider)->getSyncMeta().lastSyncAt);
            } catch (const std::exception& error) {
                log::warning(u"SyncShell", QStringLiteral("Last sync time unknown: ") + QString::fromUtf8(error.what()));
            }
            return adapter;
        });
}

}  // namespace quillet
