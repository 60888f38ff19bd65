#pragma once

#include "core/shell/shell_sync_control.h"
#include "platform/state/provider_container.h"

#include <memory>

namespace quillet {

class SyncViewModel;

// The sidebar's sync button and Ctrl+R over the sync view model: a press
// starts a manual run without waiting, and the button follows the run and
// tells which tables had rows that did not synchronise.
class SyncShellControlAdapter final : public ShellSyncControl {
public:
    explicit SyncShellControlAdapter(std::shared_ptr<SyncViewModel> viewModel);
    void syncNow() override;
    bool isSyncing() const override { return _syncing; }
    std::optional<QDateTime> lastSyncAt() const override { return _lastSyncAt; }
    QString describeSyncTime(const QDateTime& time) const override;
    std::optional<QString> lastFailure() const override { return _lastFailure; }
    // The time a previous run left in the local bookkeeping.
    void setLastSyncAt(std::optional<QDateTime> time) { _lastSyncAt = std::move(time); }
    // The user's line for the errors of a run that name synced tables;
    // none when they name none (the run failed as a whole).
    static std::optional<QString> rowFailureText(const QString& errors);

private:
    std::shared_ptr<SyncViewModel> _viewModel;
    bool _syncing = false;
    std::optional<QDateTime> _lastSyncAt;
    std::optional<QString> _lastFailure;
};

// The override that start-up gives the root container.
Override syncShellControlOverride();

}  // namespace quillet
