/*
 * Serves the update configuration from stored preferences while it is recent and from the remote
 * source otherwise. A successful fetch stores the configuration and the time, which later calls to
 * fetchConfig() use to skip the server. When the server fails, fetchConfig() falls back to the
 * stored copy whatever its age, while fetchConfigFresh() returns none. The dismissed version is
 * kept under its own key, apart from the cached configuration.
 */
#include "features/app_update/data/app_update_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "features/app_update/data/supabase_update_data_source.h"
#include "features/app_update/domain/app_update_remote_data_source.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
const QString kAppUpdateRepoTag = QStringLiteral("AppUpdateRepo");

void logRepo(const QString& line) { log::info(kAppUpdateRepoTag, line); }
}  // namespace

AppUpdateRepository::AppUpdateRepository(std::shared_ptr<Preferences> preferences, std::shared_ptr<AppUpdateRemoteDataSource> remote)
    : _preferences(std::move(preferences)), _remote(std::move(remote)) {}

bool AppUpdateRepository::isCacheExpired() const {
    const std::optional<qint64> stamp = _preferences->getInt(kLastCheckKey);
    // No stamp means nothing has been stored yet, so the server has to be asked.
    if (!stamp) return true;
    // A stamp in the future (the clock set back) counts as fresh.
    return Clock::current().nowMillisecondsSinceEpoch() - *stamp > kCacheDurationMs;
}

// Does not look at the age: fetchConfig() checks that first for its quick path and leaves it out
// for its fallback.
std::optional<AppUpdateConfig> AppUpdateRepository::cachedConfig() const {
    const std::optional<QString> text = _preferences->getString(kCachedConfigKey);
    if (!text) return std::nullopt;
    AppUpdateConfig config;
    try {
        config = AppUpdateConfig::fromJsonString(*text);
    } catch (const std::exception& error) {
        logRepo(QStringLiteral("캐시 파싱 실패: ") + messageOf(error));
        // Unreadable text counts as no cache, so a damaged entry leads to a fetch instead of an
        // exception.
        return std::nullopt;
    }
    if (config.platform != SupabaseUpdateDataSource::kPlatform && config.platform != QLatin1String("all")) {
        logRepo(QStringLiteral("현재 플랫폼과 다른 캐시 무시: ") + config.platform);
        return std::nullopt;
    }
    return config;
}

void AppUpdateRepository::saveToCache(const AppUpdateConfig& config) {
    // The configuration is written before the stamp, and a failed first write skips the second.
    // The stamp therefore never marks a configuration as fresh that was not stored.
    if (!_preferences->setString(kCachedConfigKey, config.toJsonString()) ||
        !_preferences->setInt(kLastCheckKey, Clock::current().nowMillisecondsSinceEpoch())) {
        throw Error(QStringLiteral("the update configuration could not be stored"));
    }
}

QCoro::Task<std::optional<AppUpdateConfig>> AppUpdateRepository::fetchConfig() {
    if (!isCacheExpired()) {
        // A recent stamp is not enough: if the stored text is unreadable or for another platform,
        // control falls through to the server.
        if (std::optional<AppUpdateConfig> cached = cachedConfig()) {
            logRepo(QStringLiteral("캐시된 설정 사용"));
            co_return cached;
        }
    }
    std::optional<AppUpdateConfig> answer;
    bool failed = false;
    QString failure;
    try {
        const std::optional<Json> row = co_await _remote->fetchUpdateConfig();
        if (!row) {
            logRepo(QStringLiteral("서버에 설정 없음"));
            // An answer without a row is not a failure. The old cache is neither returned nor
            // restamped, so an expired one leads to a new request next time.
            co_return std::nullopt;
        }
        answer = AppUpdateConfig::fromJson(*row);
        // A failed write throws into the catch below, so it is handled like a failed request and
        // the result comes from cachedConfig().
        saveToCache(*answer);
        logRepo(QStringLiteral("서버에서 설정 조회 완료"));
    } catch (const std::exception& error) {
        failed = true;
        failure = messageOf(error);
    }
    if (!failed) co_return answer;
    logRepo(QStringLiteral("서버 조회 실패, 캐시 fallback: ") + failure);
    co_return cachedConfig();
}

QCoro::Task<std::optional<AppUpdateConfig>> AppUpdateRepository::fetchConfigFresh() {
    try {
        const std::optional<Json> row = co_await _remote->fetchUpdateConfig();
        if (!row) co_return std::nullopt;
        AppUpdateConfig config = AppUpdateConfig::fromJson(*row);
        // The stored copy is skipped for reading but still renewed, so the next fetchConfig()
        // starts from this answer.
        saveToCache(config);
        logRepo(QStringLiteral("서버에서 설정 재조회 완료 (캐시 무시)"));
        co_return config;
    } catch (const std::exception& error) {
        logRepo(QStringLiteral("서버 재조회 실패: ") + messageOf(error));
    }
    co_return std::nullopt;
}

bool AppUpdateRepository::isRecommendedDismissed(const QString& version) const {
    const std::optional<QString> stored = _preferences->getString(kDismissedKey);
    // Only an exact match counts, so dismissing one version does not silence another.
    return stored && *stored == version;
}

void AppUpdateRepository::dismissRecommendedUpdate(const QString& version) {
    // There is one slot, so a new dismissal replaces the earlier one.
    _preferences->setString(kDismissedKey, version);
    logRepo(QStringLiteral("권고 업데이트 dismiss: ") + version);
}

}  // namespace quillet
