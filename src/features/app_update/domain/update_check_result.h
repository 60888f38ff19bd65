#pragma once

#include "features/app_update/domain/app_update_config.h"

#include <QString>

#include <optional>

namespace quillet {

enum class UpdateType { none, recommended, forced };

// "UpdateType.none", for the log.
QString updateTypeText(UpdateType type);

// What the update check found, and the configuration it was decided on
// (none when there was nothing usable, or the check failed).
struct UpdateCheckResult {
    UpdateType type = UpdateType::none;
    std::optional<AppUpdateConfig> config;
    bool isForced() const { return type == UpdateType::forced && config.has_value(); }
    bool operator==(const UpdateCheckResult&) const = default;

    static const UpdateCheckResult noneWithoutConfig;
};

// What the sidebar's update button and the desktop update dialog show.
struct DesktopLatestUpdateStatus {
    QString currentVersion;
    QString latestVersion;
    std::optional<AppUpdateConfig> config;
    bool isUpdateAvailable = false;

    // The maker's download page; absent without a configuration.
    std::optional<QString> downloadUrl() const {
        if (!config) return std::nullopt;
        return AppUpdateConfig::storeUrl();
    }
    bool operator==(const DesktopLatestUpdateStatus&) const = default;
};

}  // namespace quillet
