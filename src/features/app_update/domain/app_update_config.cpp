/*
 * Turns a configuration row into the struct and back, from parsed JSON or from text. A missing key
 * and a null read alike: platform and versions take a default, while prompt texts and store
 * addresses stay absent, so that the screen showing them can pick its own wording. A value of the
 * wrong type throws instead of being defaulted. The shared empty check result and the log names of
 * the update types are defined here too.
 */
#include "features/app_update/domain/app_update_config.h"

#include "base/error.h"
#include "base/json.h"
#include "build_config.h"
#include "features/app_update/domain/update_check_result.h"

namespace quillet {

namespace {

// Gives none for a missing key or a null. Any other value that is not a string throws with the key
// in the message, as in "app_update_config.min_version is not a text".
std::optional<QString> optionalTextOf(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw Error(QStringLiteral("app_update_config.%1 is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

// The fallback covers only a missing or null value; a wrong type still throws from optionalTextOf.
QString textOf(const Json& row, const char* key, const QString& fallback) { return optionalTextOf(row, key).value_or(fallback); }

// None is written as an explicit null, which optionalTextOf reads back as none.
Json jsonOf(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

AppUpdateConfig AppUpdateConfig::fromJsonString(const QString& text) {
    const Json row = parseJson(text.toUtf8());
    if (!row.is_object()) throw Error(QStringLiteral("app update configuration is not a JSON object"));
    return fromJson(row);
}

AppUpdateConfig AppUpdateConfig::fromJson(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("app update configuration is not a JSON object"));
    AppUpdateConfig config;
    config.platform = textOf(row, "platform", QStringLiteral("all"));
    // No version compares below 0.0.0, so a row without a minimum forces nobody, and one without a
    // recommended version recommends nothing.
    config.minVersion = textOf(row, "min_version", QStringLiteral("0.0.0"));
    config.forceUpdateTitle = optionalTextOf(row, "force_update_title");
    config.forceUpdateMessage = optionalTextOf(row, "force_update_message");
    config.latestVersion = textOf(row, "latest_version", QStringLiteral("0.0.0"));
    config.recommendedVersion = textOf(row, "recommended_version", QStringLiteral("0.0.0"));
    config.recommendedTitle = optionalTextOf(row, "recommended_title");
    config.recommendedMessage = optionalTextOf(row, "recommended_message");
    config.recommendedImageUrl = optionalTextOf(row, "recommended_image_url");
    config.androidStoreUrl = optionalTextOf(row, "android_store_url");
    config.iosStoreUrl = optionalTextOf(row, "ios_store_url");
    config.macosStoreUrl = optionalTextOf(row, "macos_store_url");
    config.windowsStoreUrl = optionalTextOf(row, "windows_store_url");
    // Missing or null keeps the struct's default of true. The backend source is stricter and
    // passes on only rows where the value is a boolean true.
    const auto enabled = row.find("enabled");
    if (enabled != row.end() && !enabled->is_null()) {
        if (!enabled->is_boolean()) throw Error(QStringLiteral("app_update_config.enabled is not a boolean"));
        config.enabled = enabled->get<bool>();
    }
    return config;
}

QString AppUpdateConfig::toJsonString() const {
    Json row = Json::object();
    row["platform"] = platform.toStdString();
    row["min_version"] = minVersion.toStdString();
    row["force_update_title"] = jsonOf(forceUpdateTitle);
    row["force_update_message"] = jsonOf(forceUpdateMessage);
    row["latest_version"] = latestVersion.toStdString();
    row["recommended_version"] = recommendedVersion.toStdString();
    row["recommended_title"] = jsonOf(recommendedTitle);
    row["recommended_message"] = jsonOf(recommendedMessage);
    row["recommended_image_url"] = jsonOf(recommendedImageUrl);
    row["android_store_url"] = jsonOf(androidStoreUrl);
    row["ios_store_url"] = jsonOf(iosStoreUrl);
    row["macos_store_url"] = jsonOf(macosStoreUrl);
    row["windows_store_url"] = jsonOf(windowsStoreUrl);
    row["enabled"] = enabled;
    return QString::fromStdString(row.dump());
}

// The added part starts with its own slash, so a trailing one in kWebHost would be doubled.
QString AppUpdateConfig::storeUrl() { return QString::fromUtf8(build::kWebHost) + QStringLiteral("/#download"); }

// The member defaults already mean type none and no configuration. It is defined outside the
// struct because the type is still incomplete inside it.
const UpdateCheckResult UpdateCheckResult::noneWithoutConfig{};

QString updateTypeText(UpdateType type) {
    switch (type) {
        case UpdateType::recommended: return QStringLiteral("UpdateType.recommended");
        case UpdateType::forced: return QStringLiteral("UpdateType.forced");
        case UpdateType::none: break;
    }
    // The none case breaks out to here, so a value outside the enum also gets a text.
    return QStringLiteral("UpdateType.none");
}

}  // namespace quillet
