#pragma once

#include "core/shell/shell_sync_control.h"
#include "platform/state/provider_container.h"

#include <memory>

namespace quillet {

class SyncViewModel;

// The sidebar's sync button and Ctrl+R over the sync view model: a press
// starts a manual run without waiting, and the button follows the run.
class SyncShellControlAdapter final : public ShellSyncControl {
public:
    explicit SyncShellControlAdapter(std::shared_ptr<SyncViewModel> viewModel);
    void syncNow() override;
    bool isSyncing() const override { return _syncing; }
    std::optional<QDateTime> lastSyncAt() const override { return _lastSyncAt; }
    QString describeSyncTime(const QDateTime& time) const override;
    // The time a previous run left in the local bookkeeping.
    void setLastSyncAt(std::optional<QDateTime> time) { _lastSyncAt = std::move(time); }

private:
    std::shared_ptr<SyncViewModel> _viewModel;
    bool _syncing = false;
    std::optional<QDateTime> _lastSyncAt;
};

// The override that start-up gives the root container.
Override syncShellControlOverride();

}  // namespace quillet
