#pragma once

#include "features/sync/domain/sync_meta.h"
#include "platform/state/provider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Preferences;
class SyncPushService;
class SyncRepository;

struct CloudSyncSettingsState {
    bool initialized = false;
    bool isLoading = true;
    bool enabled = false;
    bool hasHistory = false;
    SyncMeta meta;
    std::optional<QString> errorMessage;

    bool operator==(const CloudSyncSettingsState& other) const = default;
};

// Ends every desktop session of the signed-in user on the backend; raises
// when that failed. The account's repository provides it.
using DeactivateAllDesktopSessions = std::function<QCoro::Task<void>()>;

// The account side's way to end the desktop sessions; does nothing until
// start-up wires it to the authentication repository.
extern const ValueProvider<DeactivateAllDesktopSessions> deactivateAllDesktopSessionsProvider;

// Holds the cloud-sync setting (`cloud_sync_enabled`) and the facts of the
// sync cursor that screens show. On the desktop the setting is always on:
// loading stores it as on, and a request to turn it off stores on as well.
class CloudSyncSettingsNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString kEnabledKey = QStringLiteral("cloud_sync_enabled");

    explicit CloudSyncSettingsNotifier(ProviderContainer& container, QObject* parent = nullptr);
    CloudSyncSettingsNotifier(std::shared_ptr<SyncRepository> repository, std::shared_ptr<Preferences> preferences,
                              std::shared_ptr<SyncPushService> pushService, DeactivateAllDesktopSessions deactivateAll,
                              QObject* parent = nullptr);
    ~CloudSyncSettingsNotifier() override;

    const CloudSyncSettingsState& state() const { return _state; }

    // The load under way, or a new one.
    QCoro::Task<void> load();
    // Loads the setting when it was never loaded and answers whether it is on.
    virtual QCoro::Task<bool> ensureLoadedEnabled();
    virtual QCoro::Task<void> setEnabled(bool enabled);
    QCoro::Task<void> refreshMeta();

Q_SIGNALS:
    void stateChanged();
    void loadFinished();

protected:
    // For test doubles.
    explicit CloudSyncSettingsNotifier(QObject* parent = nullptr);

private:
    void setState(CloudSyncSettingsState state);
    // Loading over, the error shown; the rest of the state as it was.
    void setFailure(const QString& message, bool initialized = false);
    QCoro::Task<void> loadInternal();
    QCoro::Task<void> saveEnabledState(bool enabled);
    void clearAuthLostMarkers();

    std::shared_ptr<SyncRepository> _repository;
    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<SyncPushService> _pushService;
    DeactivateAllDesktopSessions _deactivateAll;
    CloudSyncSettingsState _state;
    bool _loading = false;
};

// One per container; creating it starts a load without waiting.
extern const Provider<CloudSyncSettingsNotifier> cloudSyncSettingsProvider;

}  // namespace quillet
