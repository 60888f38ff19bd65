#pragma once

#include <QString>

#include <optional>

namespace quillet {

enum class UpdateType { none, recommended, forced };

// The backend's update configuration for this platform: the versions the
// check compares against and where the new version is offered.
struct AppUpdateConfig {
    QString latestVersion;
    QString minimumVersion;
    QString downloadUrl;
    bool operator==(const AppUpdateConfig&) const = default;
};

// What the update check found, and the configuration it was computed from
// (none when nothing was fetched).
struct UpdateCheckResult {
    UpdateType type = UpdateType::none;
    std::optional<AppUpdateConfig> config;
    bool isForced() const { return type == UpdateType::forced && config.has_value(); }
    bool operator==(const UpdateCheckResult&) const = default;
};

}  // namespace quillet
