/*
 * Translates the announcement enums to and from the strings used on the wire, and to a readable
 * "Type.name" form. Each enum has a table whose position is the enumerator's numeric value; wireOf
 * and textFormOf index it, and the FromWire functions search it. The order of a table must
 * therefore match the declaration of its enum. Unknown or missing wire text becomes the first
 * entry instead of an error.
 */
#include "features/announcement/domain/app_content_enums.h"

#include <array>

namespace quillet {

namespace {

// One table row: wire is the snake_case text exchanged with the backend, name the camelCase form
// used by textFormOf. Both point to string literals, so nothing has to be freed.
struct AppContentEnumName {
    const char* wire;
    const char* name;
};

// A new kind needs a row at its enumerator's position and a larger array size. With the size
// raised but the row forgotten, the last entry would hold null pointers.
constexpr std::array<AppContentEnumName, 7> kAppContentKindNames{{{"notice", "notice"},
                                                                  {"event", "event"},
                                                                  {"feature", "feature"},
                                                                  {"emergency", "emergency"},
                                                                  {"maintenance", "maintenance"},
                                                                  {"legal", "legal"},
                                                                  {"update", "update"}}};
// The first row is also the fallback, so a frequency this build does not know is treated as
// "once", the most reserved choice.
constexpr std::array<AppContentEnumName, 4> kPopupFrequencyNames{{{"once", "once"},
                                                                  {"every_launch", "everyLaunch"},
                                                                  {"once_per_app_version", "oncePerAppVersion"},
                                                                  {"cooldown", "cooldown"}}};
// An unknown policy reads as "always", which leaves the banner up until its exposure period, if it
// has one, runs out.
constexpr std::array<AppContentEnumName, 4> kBannerPolicyNames{{{"always", "always"},
                                                                {"hide_after_tap", "hideAfterTap"},
                                                                {"hide_after_detail", "hideAfterDetail"},
                                                                {"hide_after_dismiss", "hideAfterDismiss"}}};
// An unknown action type reads as "detail", not as "none".
constexpr std::array<AppContentEnumName, 4> kActionTypeNames{
    {{"detail", "detail"}, {"internal", "internal"}, {"external", "external"}, {"none", "none"}}};
// Used for output only: surfaces have no FromWire function here, so the first row is not a
// fallback.
constexpr std::array<AppContentEnumName, 3> kSurfaceNames{
    {{"board", "board"}, {"dashboard_banner", "dashboardBanner"}, {"startup_popup", "startupPopup"}}};

// The match is exact and case-sensitive. "once_per_app_version" is found at index 2 and cast to
// the enumerator with value 2, while "Once" matches nothing and ends in the fallback.
template <typename E, std::size_t N>
E enumFromWire(const std::array<AppContentEnumName, N>& names, const std::optional<QString>& wire) {
    if (wire) {
        for (std::size_t i = 0; i < N; ++i)
            if (*wire == QLatin1String(names[i].wire)) return static_cast<E>(i);
    }
    // Reached for an absent value as well as an unknown one; callers cannot tell either from a
    // genuine first entry.
    return static_cast<E>(0);
}

// For index 1 of the frequency table this gives "AppContentPopupFrequency.everyLaunch". The index
// is not checked, so it must come from a valid enumerator.
template <std::size_t N>
QString textFormIn(const char* enumName, const std::array<AppContentEnumName, N>& names, int index) {
    return QLatin1String(enumName) + QLatin1Char('.') + QLatin1String(names[std::size_t(index)].name);
}

}  // namespace

// The wireOf overloads index their table directly, without a range check; a value cast from an
// arbitrary integer would read past the end.
QString wireOf(AppContentKind value) { return QLatin1String(kAppContentKindNames[std::size_t(value)].wire); }
QString wireOf(AppContentPopupFrequency value) { return QLatin1String(kPopupFrequencyNames[std::size_t(value)].wire); }
QString wireOf(AppContentBannerVisibilityPolicy value) { return QLatin1String(kBannerPolicyNames[std::size_t(value)].wire); }
QString wireOf(AppContentActionType value) { return QLatin1String(kActionTypeNames[std::size_t(value)].wire); }
QString wireOf(AppContentSurface value) { return QLatin1String(kSurfaceNames[std::size_t(value)].wire); }

QString textFormOf(AppContentKind value) { return textFormIn("AppContentKind", kAppContentKindNames, int(value)); }
QString textFormOf(AppContentPopupFrequency value) {
    return textFormIn("AppContentPopupFrequency", kPopupFrequencyNames, int(value));
}
QString textFormOf(AppContentBannerVisibilityPolicy value) {
    return textFormIn("AppContentBannerVisibilityPolicy", kBannerPolicyNames, int(value));
}
QString textFormOf(AppContentActionType value) { return textFormIn("AppContentActionType", kActionTypeNames, int(value)); }
QString textFormOf(AppContentSurface value) { return textFormIn("AppContentSurface", kSurfaceNames, int(value)); }

AppContentKind appContentKindFromWire(const std::optional<QString>& wire) {
    return enumFromWire<AppContentKind>(kAppContentKindNames, wire);
}
AppContentPopupFrequency appContentPopupFrequencyFromWire(const std::optional<QString>& wire) {
    return enumFromWire<AppContentPopupFrequency>(kPopupFrequencyNames, wire);
}
AppContentBannerVisibilityPolicy appContentBannerVisibilityPolicyFromWire(const std::optional<QString>& wire) {
    return enumFromWire<AppContentBannerVisibilityPolicy>(kBannerPolicyNames, wire);
}
AppContentActionType appContentActionTypeFromWire(const std::optional<QString>& wire) {
    return enumFromWire<AppContentActionType>(kActionTypeNames, wire);
}

}  // namespace quillet
