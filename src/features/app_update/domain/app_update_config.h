#pragma once

#include "base/json_fwd.h"

#include <QString>

#include <optional>

namespace quillet {

// One row of the backend's update configuration: the versions the check
// compares against, the texts of its prompts, and the store addresses the
// other editions use (read and cached, unused here).
struct AppUpdateConfig {
    QString platform = QStringLiteral("all");
    QString minVersion = QStringLiteral("0.0.0");
    std::optional<QString> forceUpdateTitle;
    std::optional<QString> forceUpdateMessage;
    QString latestVersion = QStringLiteral("0.0.0");
    QString recommendedVersion = QStringLiteral("0.0.0");
    std::optional<QString> recommendedTitle;
    std::optional<QString> recommendedMessage;
    std::optional<QString> recommendedImageUrl;
    std::optional<QString> androidStoreUrl;
    std::optional<QString> iosStoreUrl;
    std::optional<QString> macosStoreUrl;
    std::optional<QString> windowsStoreUrl;
    bool enabled = true;

    bool operator==(const AppUpdateConfig&) const = default;

    // A backend row or the cached copy. Texts must be strings or null and
    // "enabled" a boolean or null; anything else throws.
    static AppUpdateConfig fromJson(const Json& row);
    // The same from JSON text, which must hold an object.
    static AppUpdateConfig fromJsonString(const QString& text);
    // The fourteen keys in their order, defaults applied, absent texts null.
    QString toJsonString() const;

    // The maker's download page; the store addresses are not consulted.
    static QString storeUrl();
};

}  // namespace quillet
