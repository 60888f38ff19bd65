#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class Preferences;

// The installation's stable identity: one random UUID, made on first use and
// kept in the preferences under `device_id`. Never changed or removed (the
// purge at sign-out keeps it).
class DeviceIdService {
public:
    static inline const QString kKey = QStringLiteral("device_id");

    explicit DeviceIdService(std::shared_ptr<Preferences> preferences = nullptr);
    static DeviceIdService& instance();
    // The identifier is the given store's: another store forgets the one read before.
    void setPreferences(std::shared_ptr<Preferences> preferences) {
        if (preferences != _preferences) _deviceId.reset();
        _preferences = std::move(preferences);
    }

    // Throws when no preferences store is set or the new identifier could not
    // be written (an identifier that would change at the next start is worse
    // than none).
    QString getDeviceId();

private:
    std::shared_ptr<Preferences> _preferences;
    std::optional<QString> _deviceId;
};

}  // namespace quillet
