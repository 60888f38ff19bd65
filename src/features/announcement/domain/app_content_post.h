#pragma once

#include "base/json_fwd.h"
#include "features/announcement/domain/app_content_enums.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace quillet {

// Each record's fromJson takes the post's value under its key (any kind of
// value; what is no object gives the defaults).
struct AppContentPopupConfig {
    static AppContentPopupConfig fromJson(const nlohmann::ordered_json& value);

    bool enabled = false;
    AppContentPopupFrequency frequency = AppContentPopupFrequency::once;
    std::optional<int> cooldownHours;

    bool operator==(const AppContentPopupConfig&) const = default;
};

// Read and kept; only board and banner are read, and nothing picks posts by them.
struct AppContentSurfaces {
    static AppContentSurfaces fromJson(const nlohmann::ordered_json& value);

    bool board = true;
    bool banner = false;

    bool operator==(const AppContentSurfaces&) const = default;
};

struct AppContentAction {
    static AppContentAction fromJson(const nlohmann::ordered_json& value);

    AppContentActionType type = AppContentActionType::detail;
    std::optional<QString> target;
    std::optional<QUrl> url;
    QVariantMap params;

    bool operator==(const AppContentAction&) const = default;
};

// One post (an announcement) as the backend delivers it. Built only by
// fromJson from one object of the backend's answer, which never fails on a
// value of the wrong kind: every member has its fallback.
class AppContentPost {
public:
    // Throws std::invalid_argument when `object` is no JSON object.
    static AppContentPost fromJson(const nlohmann::ordered_json& object);

    QString id;
    QString slug;
    AppContentKind kind = AppContentKind::notice;
    QString title;
    std::optional<QString> summary;
    std::optional<QString> body;
    std::optional<QString> ctaLabel;
    std::optional<QString> imageUrl;
    std::optional<QDateTime> publishedAt;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    std::optional<QDateTime> bannerStartsAt;
    std::optional<QDateTime> bannerEndsAt;
    std::optional<QDateTime> popupStartsAt;
    std::optional<QDateTime> popupEndsAt;
    std::optional<QDateTime> archiveAt;
    AppContentBannerVisibilityPolicy bannerVisibilityPolicy = AppContentBannerVisibilityPolicy::always;
    int displayRevision = 1;
    bool pinned = false;
    int priority = 0;
    AppContentPopupConfig popup;
    AppContentSurfaces surfaces;
    AppContentAction action;
    QVariantMap payload;
    std::optional<QString> resolvedLocale;

    // The payload's "show_badge": false only for the boolean false or a text
    // that is "false" in any case.
    bool showsBadge() const;
    // The payload's "expose_days" as a whole number of at least 1.
    std::optional<int> bannerExposeDays() const;

    // "id:revision": the key of the per-run sets and of the banner's impression.
    QString revisionKey() const { return id + QLatin1Char(':') + QString::number(displayRevision); }

    // Field by field (the notice board's states compare their lists).
    bool operator==(const AppContentPost&) const = default;

    // The post as a route's extra value, and back; anything else is no post.
    QVariant toVariant() const;
    static std::optional<AppContentPost> fromVariant(const QVariant& value);

private:
    AppContentPost() = default;
};

}  // namespace quillet
