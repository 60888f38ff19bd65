#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The enumerations of a post as the backend writes them. fromWire matches
// the wire text exactly (case matters) and falls back to the first value;
// the text form ("AppContentKind.notice") is for log lines.

enum class AppContentKind { notice, event, feature, emergency, maintenance, legal, update };
enum class AppContentPopupFrequency { once, everyLaunch, oncePerAppVersion, cooldown };
enum class AppContentBannerVisibilityPolicy { always, hideAfterTap, hideAfterDetail, hideAfterDismiss };
enum class AppContentActionType { detail, internal, external, none };
// Only sent, never read back.
enum class AppContentSurface { board, dashboardBanner, startupPopup };

QString wireOf(AppContentKind value);
QString wireOf(AppContentPopupFrequency value);
QString wireOf(AppContentBannerVisibilityPolicy value);
QString wireOf(AppContentActionType value);
QString wireOf(AppContentSurface value);

QString textFormOf(AppContentKind value);
QString textFormOf(AppContentPopupFrequency value);
QString textFormOf(AppContentBannerVisibilityPolicy value);
QString textFormOf(AppContentActionType value);
QString textFormOf(AppContentSurface value);

AppContentKind appContentKindFromWire(const std::optional<QString>& wire);
AppContentPopupFrequency appContentPopupFrequencyFromWire(const std::optional<QString>& wire);
AppContentBannerVisibilityPolicy appContentBannerVisibilityPolicyFromWire(const std::optional<QString>& wire);
AppContentActionType appContentActionTypeFromWire(const std::optional<QString>& wire);

}  // namespace quillet
