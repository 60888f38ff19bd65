#pragma once

#include "platform/state/async_value.h"
#include "services/device/connectivity_service.h"

#include <QObject>

#include <memory>

namespace quillet {

// The statuses of the connectivity service as a value views can watch:
// loading until the service sends its first status, then the latest one.
class ConnectivityStatusNotifier : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityStatusNotifier(std::shared_ptr<ConnectivityService> service);

    const AsyncValue<ConnectivityStatus>& state() const { return _state; }

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<ConnectivityService> _service;
    AsyncValue<ConnectivityStatus> _state;
};

inline const Provider<ConnectivityStatusNotifier> connectivityStatusProvider{
    [](Ref& ref) { return std::make_shared<ConnectivityStatusNotifier>(ref.watch(connectivityServiceProvider)); },
    QStringLiteral("connectivityStatusProvider")};

}  // namespace quillet
