#pragma once

#include "platform/state/provider.h"

#include <QObject>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Holds the cloud-sync setting (`cloud_sync_enabled`) and the facts of the
// sync cursor that screens show.
class CloudSyncSettingsNotifier : public QObject {
    Q_OBJECT
public:
    explicit CloudSyncSettingsNotifier(ProviderContainer& container, QObject* parent = nullptr);
    ~CloudSyncSettingsNotifier() override;

    // Loads the setting when it was never loaded and answers whether it is on.
    virtual QCoro::Task<bool> ensureLoadedEnabled();
    virtual QCoro::Task<void> setEnabled(bool enabled);

Q_SIGNALS:
    void stateChanged();

protected:
    // For test doubles.
    explicit CloudSyncSettingsNotifier(QObject* parent = nullptr);
};

extern const Provider<CloudSyncSettingsNotifier> cloudSyncSettingsProvider;

}  // namespace quillet
