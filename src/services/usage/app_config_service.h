#pragma once

#include "services/usage/rate_limit_info.h"

#include <QObject>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class DeviceIdService;
class Preferences;

struct AdBonusResult {
    int bonusGranted = 0;
    bool success = false;
    RateLimitInfo updatedInfo;
};

// Tells screens that the remote rate-limit switch changed.
class RateLimitFlagSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed(bool enabled);
};

// The device's AI usage as the backend meters it: read through
// get_current_usage and kept for five minutes, lowered locally after each AI
// call, raised by ad bonuses. The one remote switch, whether limiting is on
// at all, is kept in the preferences so it is known before the backend
// answers. Nothing here ever throws to a caller.
class AppConfigService {
public:
    static constexpr qint64 kCacheLifetimeMs = 5 * 60 * 1000;
    static inline const QString kRateLimitEnabledKey = QStringLiteral("rate_limit_enabled");

    AppConfigService() = default;
    static AppConfigService& instance();

    void setBackendClient(BackendClient* backend) { _backend = backend; }
    void setPreferences(std::shared_ptr<Preferences> preferences) { _preferences = std::move(preferences); }
    void setDeviceIdService(DeviceIdService* deviceIds) { _deviceIds = deviceIds; }

    void initFromCache();
    QCoro::Task<RateLimitInfo> fetchCurrentUsage(bool forceRefresh = false);
    void incrementLocalUsage(int count = 1);
    QCoro::Task<AdBonusResult> grantAdBonus();

    bool isRateLimitEnabled() const { return _rateLimitEnabled; }
    // Emits whenever isRateLimitEnabled() changes (the stored flag read at
    // start, or a backend answer).
    RateLimitFlagSignal& rateLimitChanges() { return _rateLimitChanges; }
    const std::optional<RateLimitInfo>& cachedUsage() const { return _cached; }
    // Forgets the usage read last (the purge at sign-out: it was another
    // account's); the next fetch asks the backend.
    void clearCachedUsage() {
        _cached.reset();
        _fetchedAtMs.reset();
    }

private:
    QString deviceId() const;
    void setRateLimitEnabled(bool enabled);

    BackendClient* _backend = nullptr;
    std::shared_ptr<Preferences> _preferences;
    DeviceIdService* _deviceIds = nullptr;
    std::optional<RateLimitInfo> _cached;
    std::optional<qint64> _fetchedAtMs;
    bool _rateLimitEnabled = false;
    RateLimitFlagSignal _rateLimitChanges;
};

}  // namespace quillet
