/*
 * Finds the identifier in memory, else in the preferences store, else makes one and writes it
 * there first.
 */
#include "services/device/device_id_service.h"

#include "platform/prefs/preferences.h"

#include <QUuid>

#include <stdexcept>

namespace quillet {

DeviceIdService::DeviceIdService(std::shared_ptr<Preferences> preferences) : _preferences(std::move(preferences)) {}

DeviceIdService& DeviceIdService::instance() {
    // Never deleted, so it outlives static destruction; getDeviceId() throws until
    // setPreferences() gives it a store.
    static DeviceIdService* service = new DeviceIdService();
    return *service;
}

QString DeviceIdService::getDeviceId() {
    if (_deviceId) return *_deviceId;
    if (!_preferences) throw std::logic_error("DeviceIdService has no preferences store");
    // An empty stored text still counts as present: it is what peers know.
    if (std::optional<QString> stored = _preferences->getString(kKey)) {
        _deviceId = *stored;
        return *_deviceId;
    }
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (!_preferences->setString(kKey, created)) throw std::runtime_error("the device identifier could not be stored");
    // Remembered only after the write succeeded, so a failed write leaves nothing cached and the
    // next call tries again.
    _deviceId = created;
    return created;
}

}  // namespace quillet
