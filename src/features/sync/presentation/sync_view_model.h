#pragma once

#include "features/sync/domain/sync_ui_state.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CloudSyncSettingsNotifier;
class SyncService;

// What screens use to run a synchronisation and show its progress: the
// manual run and the first pull once the desktop session is active.
class SyncViewModel : public QObject {
    Q_OBJECT
public:
    // How long the first pull after activation may take before the screens
    // are told it timed out (the pull itself goes on).
    static constexpr qint64 kDesktopStartSyncTimeoutMs = 90'000;

    explicit SyncViewModel(ProviderContainer& container, QObject* parent = nullptr);
    ~SyncViewModel() override;

    const SyncUiState& state() const { return _state; }

    // True when the run ended synced.
    virtual QCoro::Task<bool> syncNow();
    // The first pull after the desktop session became active; true when synced.
    virtual QCoro::Task<bool> startDesktopSync(QString userId);

    // "오늘 08:05", "Yesterday 23:59", "3月3日 14:00", "Mar 3, 2023 14:00":
    // in local time, words by the interface language, patterns by the locale.
    static QString formatLastSyncAt(const QDateTime& time);

Q_SIGNALS:
    void stateChanged();
    // Each time the state becomes synced; the root refreshes the screens.
    void synced();

protected:
    // For test doubles.
    explicit SyncViewModel(QObject* parent = nullptr);
    void setState(SyncUiState state);

private:
    QCoro::Task<bool> ensureCloudSyncEnabled(bool enableIfDisabled);
    // The end of a run that answered Success: screens reload, then synced or error.
    QCoro::Task<bool> settleSuccess(SyncResult result);
    QCoro::Task<void> notifyDataChanged();

    ProviderContainer* _container = nullptr;
    std::shared_ptr<SyncService> _service;
    std::shared_ptr<CloudSyncSettingsNotifier> _settings;
    SyncUiState _state = SyncIdle{};
};

// Lets a waiting command know that the first of two things happened.
class SyncRaceSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void settled();
};

extern const Provider<SyncViewModel> syncViewModelProvider;

}  // namespace quillet
