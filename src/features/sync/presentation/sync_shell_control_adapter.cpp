#include "features/sync/presentation/sync_shell_control_adapter.h"

#include "base/fire_and_forget.h"
#include "features/sync/presentation/sync_view_model.h"

namespace quillet {

SyncShellControlAdapter::SyncShellControlAdapter(std::shared_ptr<SyncViewModel> viewModel) : _viewModel(std::move(viewModel)) {
    _syncing = std::holds_alternative<SyncSyncing>(_viewModel->state());
    connect(_viewModel.get(), &SyncViewModel::stateChanged, this, [this] {
        const bool syncing = std::holds_alternative<SyncSyncing>(_viewModel->state());
        if (syncing == _syncing) return;
        _syncing = syncing;
        emit syncingChanged(syncing);
    });
}

void SyncShellControlAdapter::syncNow() { fireAndForget(_viewModel->syncNow(), QStringLiteral("SyncShell")); }

Override syncShellControlOverride() {
    return shellSyncControlProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<ShellSyncControl> { return std::make_shared<SyncShellControlAdapter>(ref.read(syncViewModelProvider)); });
}

}  // namespace quillet
