#pragma once

#include "features/app_update/domain/app_update_config.h"

#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AppUpdateRemoteDataSource;
class Preferences;

// The update configuration, kept in the preferences for six hours, and the
// recommended version whose prompt was closed on this machine. Nothing here
// fails to its caller: a failure is logged and answers the cache or none.
class AppUpdateRepository {
public:
    static constexpr qint64 kCacheDurationMs = 6LL * 60 * 60 * 1000;
    static inline const QString kCachedConfigKey = QStringLiteral("app_update_cached_config");
    static inline const QString kLastCheckKey = QStringLiteral("app_update_last_check");
    static inline const QString kDismissedKey = QStringLiteral("app_update_dismissed_recommended");

    AppUpdateRepository(std::shared_ptr<Preferences> preferences, std::shared_ptr<AppUpdateRemoteDataSource> remote);

    QCoro::Task<std::optional<AppUpdateConfig>> fetchConfig();
    // Straight from the backend, whatever the cache holds.
    QCoro::Task<std::optional<AppUpdateConfig>> fetchConfigFresh();
    bool isRecommendedDismissed(const QString& version) const;
    void dismissRecommendedUpdate(const QString& version);

private:
    bool isCacheExpired() const;
    std::optional<AppUpdateConfig> cachedConfig() const;
    void saveToCache(const AppUpdateConfig& config);

    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<AppUpdateRemoteDataSource> _remote;
};

}  // namespace quillet
