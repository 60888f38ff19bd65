/*
 * Turns each status the service sends into a data value, stored before changed() so that listeners
 * reading state() see the new one.
 */
#include "services/device/connectivity_status.h"

namespace quillet {

ConnectivityStatusNotifier::ConnectivityStatusNotifier(std::shared_ptr<ConnectivityService> service)
    : _service(std::move(service)) {
    connect(_service.get(), &ConnectivityService::statusChanged, this, [this](ConnectivityStatus status) {
        _state = AsyncValue<ConnectivityStatus>::data(status);
        Q_EMIT changed();
    });
}

}  // namespace quillet
