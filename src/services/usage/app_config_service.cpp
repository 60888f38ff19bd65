/*
 * Keeps the device's AI usage figures and the rate-limit switch in memory and refreshes them from
 * the backend. A fetch or an ad bonus builds a RateLimitInfo from the reply and replaces `_cached`
 * and its timestamp; local use then adjusts that copy between fetches. The switch travels
 * separately: it starts from the preferences through initFromCache, is updated by a successful
 * fetch, and is announced through one setter. Backend, preferences and device id service are
 * injected beforehand; without a backend, fetches and bonuses take their failure path.
 */
#include "services/usage/app_config_service.h"

#include "base/log.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "services/device/device_id_service.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quillet {

namespace {
constexpr QStringView kTag = u"AppConfigService";

// Rethrowing is the way to reach the type behind an exception_ptr; exceptions not derived from
// std::exception carry no readable message.
QString describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
}  // namespace

// Allocated once and never deleted, so its destructor does not run during static teardown at exit.
AppConfigService& AppConfigService::instance() {
    static AppConfigService* service = new AppConfigService();
    return *service;
}

void AppConfigService::initFromCache() {
    setRateLimitEnabled(_preferences && _preferences->boolValue(kRateLimitEnabledKey, false));
}

// Stores the flag before emitting, because directly connected slots run inside the emit and read
// isRateLimitEnabled(). An unchanged value emits nothing.
void AppConfigService::setRateLimitEnabled(bool enabled) {
    if (enabled == _rateLimitEnabled) return;
    _rateLimitEnabled = enabled;
    Q_EMIT _rateLimitChanges.changed(enabled);
}

QString AppConfigService::deviceId() const {
    DeviceIdService& ids = _deviceIds ? *_deviceIds : DeviceIdService::instance();
    return ids.getDeviceId();
}

QCoro::Task<RateLimitInfo> AppConfigService::fetchCurrentUsage(bool forceRefresh) {
    const qint64 now = Clock::current().nowMillisecondsSinceEpoch();
    // An entry 299,999 ms old is still served; at 300,000 ms the backend is asked again.
    if (!forceRefresh && _cached && _fetchedAtMs && now - *_fetchedAtMs < kCacheLifetimeMs) {
        // A copy: returning the member itself would move it out of the cache.
        RateLimitInfo cached = *_cached;
        co_return cached;
    }
    std::exception_ptr failure;
    try {
        if (!_backend) throw std::logic_error("no backend client");
        const QString device = deviceId();
        Json args = Json::object();
        args["p_device_id"] = device;
        const QString procedure = QStringLiteral("get_current_usage");
        const Json row = co_await _backend->rpcSingle(procedure, std::move(args));
        // Parsing may throw, so it comes before any state changes: a malformed reply leaves the
        // cache, timestamp and switch as they were.
        const RateLimitInfo info = RateLimitInfo::fromRpc(row);
        _cached = info;
        // The clock is read again because the await took time; the lifetime counts from the reply,
        // not from the request.
        _fetchedAtMs = Clock::current().nowMillisecondsSinceEpoch();
        setRateLimitEnabled(info.rateLimitEnabled);
        if (_preferences) _preferences->setBool(kRateLimitEnabledKey, info.rateLimitEnabled);
        co_return info;
    } catch (...) {
        failure = std::current_exception();
    }
    log::warning(kTag, QStringLiteral("Failed to fetch usage: ") + describe(failure));
    // Even an expired entry is preferred to the defaults. The timestamp is not renewed, so a later
    // call tries the backend again.
    co_return _cached.value_or(RateLimitInfo::defaults());
}

// Does nothing before the first reply. The timestamp stays, so the adjusted copy expires when the
// fetched one would have.
void AppConfigService::incrementLocalUsage(int count) {
    if (!_cached) return;
    _cached = _cached->afterLocalUse(count);
}

QCoro::Task<AdBonusResult> AppConfigService::grantAdBonus() {
    std::exception_ptr failure;
    try {
        if (!_backend) throw std::logic_error("no backend client");
        const QString device = deviceId();
        log::info(kTag, QStringLiteral("Calling grant_ad_bonus for device: ") + device);
        Json args = Json::object();
        args["p_device_id"] = device;
        const QString procedure = QStringLiteral("grant_ad_bonus");
        const Json row = co_await _backend->rpcSingle(procedure, std::move(args));
        log::info(kTag, QStringLiteral("grant_ad_bonus response: ") + QString::fromUtf8(dumpJson(row)));
        // The switch is passed in from memory; a bonus reply neither changes it nor writes it to
        // the preferences.
        const RateLimitInfo info = RateLimitInfo::fromGrantRow(row, _rateLimitEnabled);
        int granted = 0;
        if (row.contains("bonus_granted") && !row["bonus_granted"].is_null()) {
            if (!row["bonus_granted"].is_number_integer()) throw std::invalid_argument("bonus_granted is not an integer");
            granted = row["bonus_granted"].get<int>();
        }
        bool success = false;
        if (row.contains("success") && !row["success"].is_null()) {
            if (!row["success"].is_boolean()) throw std::invalid_argument("success is not a boolean");
            success = row["success"].get<bool>();
        }
        // Reached only once both fields above have passed their type checks. The new counts are
        // cached even when `success` is false.
        _cached = info;
        _fetchedAtMs = Clock::current().nowMillisecondsSinceEpoch();
        co_return AdBonusResult{granted, success, info};
    } catch (...) {
        failure = std::current_exception();
    }
    log::warning(kTag, QStringLiteral("Failed to grant ad bonus: ") + describe(failure));
    co_return AdBonusResult{0, false, _cached.value_or(RateLimitInfo::defaults())};
}

}  // namespace quillet
