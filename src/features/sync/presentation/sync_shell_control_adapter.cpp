#include "features/sync/presentation/sync_shell_control_adapter.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/presentation/sync_view_model.h"

namespace quillet {

SyncShellControlAdapter::SyncShellControlAdapter(std::shared_ptr<SyncViewModel> viewModel) : _viewModel(std::move(viewModel)) {
    _syncing = std::holds_alternative<SyncSyncing>(_viewModel->state());
    connect(_viewModel.get(), &SyncViewModel::stateChanged, this, [this] {
        const bool syncing = std::holds_alternative<SyncSyncing>(_viewModel->state());
        if (const auto* synced = std::get_if<SyncSynced>(&_viewModel->state()); synced && synced->result.syncedAt.isValid())
            _lastSyncAt = synced->result.syncedAt;
        if (syncing == _syncing) return;
        _syncing = syncing;
        emit syncingChanged(syncing);
    });
}

QString SyncShellControlAdapter::describeSyncTime(const QDateTime& time) const {
    return SyncViewModel::formatLastSyncAt(time);
}

void SyncShellControlAdapter::syncNow() { fireAndForget(_viewModel->syncNow(), QStringLiteral("SyncShell")); }

Override syncShellControlOverride() {
    return shellSyncControlProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<ShellSyncControl> {
            auto adapter = std::make_shared<SyncShellControlAdapter>(ref.read(syncViewModelProvider));
            try {
                adapter->setLastSyncAt(ref.read(syncRepositoryProvider)->getSyncMeta().lastSyncAt);
            } catch (const std::exception& error) {
                log::warning(u"SyncShell", QStringLiteral("Last sync time unknown: ") + QString::fromUtf8(error.what()));
            }
            return adapter;
        });
}

}  // namespace quillet
