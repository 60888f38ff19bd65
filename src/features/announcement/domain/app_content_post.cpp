/*
 * Turns one JSON object of the backend's answer into a typed post and answers two questions about
 * its payload. Fields are looked up by fieldOf, which yields null for a missing key, and pass
 * through small converters that give an empty result for null or unusable values, after which the
 * caller's fallback applies. Nested records are read by their own fromJson, and free-form objects
 * become Qt maps. An item that is itself no object is refused with an exception.
 */
#include "features/announcement/domain/app_content_post.h"

#include "base/json.h"
#include "core/time/instant.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quillet {

namespace {

// Null, and static because fieldOf hands out a reference to it that must outlive the call.
const Json kMissingValue;

const Json& fieldOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? kMissingValue : *found;
}

// The value written out as text: a text as it is, a number in decimal.
QString textFormOfValue(const Json& value) {
    if (value.is_string()) return jsonString(value);
    if (value.is_number_integer()) {
        // An unsigned value is read as such, since one above the qint64 maximum would change in a
        // signed read.
        return value.is_number_unsigned() ? QString::number(value.get<quint64>()) : QString::number(value.get<qint64>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Whole doubles keep a visible fraction, so 3.0 gives "3.0" and not "3". The bound also
        // keeps the cast to qint64 in range; larger values take the 17-digit form below, which is
        // enough to tell two doubles apart.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number)) + QStringLiteral(".0");
        return QString::number(number, 'g', 17);
    }
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Arrays and objects end up as their JSON text. Null would become the word "null", so textOf,
    // optionalTextOf and dateOf test for it first.
    return QString::fromStdString(value.dump());
}

QString textOf(const Json& value) { return value.is_null() ? QString() : textFormOfValue(value); }

// The editors of the backend write line breaks as the two characters "\n".
std::optional<QString> optionalTextOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    QString text = textFormOfValue(value);
    // The pair goes first: otherwise its \r and \n would each become a break, and one line end
    // would turn into two.
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\r"), QStringLiteral("\n"));
    // Trimming only decides whether anything is left; the returned text keeps its outer spaces and
    // breaks. A value of just the two characters \n counts as blank, as it has become a break by
    // now.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

// With a zone a moment in UTC, without one local time.
std::optional<QDateTime> dateOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const std::optional<Instant> parsed = Instant::parse(textFormOfValue(value));
    if (!parsed) return std::nullopt;
    return parsed->toDateTime();
}

std::optional<int> clampedInt(double number) {
    if (!std::isfinite(number)) return std::nullopt;
    const double truncated = std::trunc(number);
    // Tested before the cast, because converting an out-of-range double to int is undefined. -3.7
    // gives -3, while 3000000000 gives nothing rather than the nearest limit.
    if (truncated > std::numeric_limits<int>::max() || truncated < std::numeric_limits<int>::min()) return std::nullopt;
    return int(truncated);
}

// A number truncated towards zero, a text parsed as a whole number.
std::optional<int> wholeNumberOf(const Json& value, bool trimText = false) {
    if (value.is_number()) return clampedInt(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const QString text = jsonString(value);
        // toInt refuses fractions and overflow, so the text "3.5" gives nothing while the number
        // 3.5 gives 3.
        const int parsed = (trimText ? text.trimmed() : text).toInt(&ok);
        if (ok) return parsed;
    }
    return std::nullopt;
}

QVariantMap mapOf(const Json& object) {
    // The two JSON libraries share no types, so the object passes through its text. QVariantMap
    // sorts by key, so the backend's key order is lost.
    return QJsonDocument::fromJson(QByteArray::fromStdString(object.dump())).object().toVariantMap();
}

// Stricter than optionalTextOf: a number is not turned into text, and outer spaces are cut, so "
// home " gives "home" and 12 gives nothing.
std::optional<QString> nonBlankTrimmed(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const QString trimmed = jsonString(value).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

}  // namespace

AppContentPopupConfig AppContentPopupConfig::fromJson(const Json& value) {
    AppContentPopupConfig popup;
    if (!value.is_object()) return popup;
    const Json& enabled = fieldOf(value, "enabled");
    // Only the JSON value true enables the popup; the text "true" or the number 1 leaves it off.
    popup.enabled = enabled.is_boolean() && enabled.get<bool>();
    const Json& frequency = fieldOf(value, "frequency");
    popup.frequency = appContentPopupFrequencyFromWire(frequency.is_string() ? std::optional(jsonString(frequency)) : std::nullopt);
    popup.cooldownHours = wholeNumberOf(fieldOf(value, "cooldown_hours"));
    return popup;
}

AppContentSurfaces AppContentSurfaces::fromJson(const Json& value) {
    AppContentSurfaces surfaces;
    if (!value.is_object()) return surfaces;
    const Json& board = fieldOf(value, "board");
    // What is no boolean counts as true here but as false for the banner, so an empty object gives
    // the board without the banner.
    surfaces.board = board.is_boolean() ? board.get<bool>() : true;
    const Json& banner = fieldOf(value, "banner");
    surfaces.banner = banner.is_boolean() && banner.get<bool>();
    return surfaces;
}

AppContentAction AppContentAction::fromJson(const Json& value) {
    AppContentAction action;
    if (!value.is_object()) return action;
    action.type = appContentActionTypeFromWire(nonBlankTrimmed(fieldOf(value, "type")));
    action.target = nonBlankTrimmed(fieldOf(value, "target"));
    if (const std::optional<QString> url = nonBlankTrimmed(fieldOf(value, "url"))) {
        // Strict mode takes the address as written instead of repairing mistakes such as stray
        // spaces. A refused address leaves url empty and the rest of the action intact.
        const QUrl parsed(*url, QUrl::StrictMode);
        if (parsed.isValid()) action.url = parsed;
    }
    const Json& params = fieldOf(value, "params");
    if (params.is_object()) action.params = mapOf(params);
    return action;
}

AppContentPost AppContentPost::fromJson(const Json& object) {
    if (!object.is_object()) throw std::invalid_argument("app content item is not an object: " + object.dump());
    AppContentPost post;
    post.id = textOf(fieldOf(object, "id"));
    post.slug = textOf(fieldOf(object, "slug"));
    // The text is not trimmed and the wire match is exact, so a kind with a stray space falls back
    // to notice.
    post.kind = appContentKindFromWire(optionalTextOf(fieldOf(object, "kind")));
    post.title = textOf(fieldOf(object, "title"));
    post.summary = optionalTextOf(fieldOf(object, "summary"));
    post.body = optionalTextOf(fieldOf(object, "body"));
    post.ctaLabel = optionalTextOf(fieldOf(object, "cta_label"));
    post.imageUrl = optionalTextOf(fieldOf(object, "image_url"));
    post.publishedAt = dateOf(fieldOf(object, "published_at"));
    post.startsAt = dateOf(fieldOf(object, "starts_at"));
    post.endsAt = dateOf(fieldOf(object, "ends_at"));
    post.bannerStartsAt = dateOf(fieldOf(object, "banner_starts_at"));
    post.bannerEndsAt = dateOf(fieldOf(object, "banner_ends_at"));
    post.popupStartsAt = dateOf(fieldOf(object, "popup_starts_at"));
    post.popupEndsAt = dateOf(fieldOf(object, "popup_ends_at"));
    post.archiveAt = dateOf(fieldOf(object, "archive_at"));
    post.bannerVisibilityPolicy = appContentBannerVisibilityPolicyFromWire(optionalTextOf(fieldOf(object, "banner_visibility_policy")));
    // Part of revisionKey, so a post without a usable revision gets a key ending in ":1".
    post.displayRevision = wholeNumberOf(fieldOf(object, "display_revision")).value_or(1);
    const Json& pinned = fieldOf(object, "pinned");
    post.pinned = pinned.is_boolean() && pinned.get<bool>();
    post.priority = wholeNumberOf(fieldOf(object, "priority")).value_or(0);
    post.popup = AppContentPopupConfig::fromJson(fieldOf(object, "popup"));
    post.surfaces = AppContentSurfaces::fromJson(fieldOf(object, "surfaces"));
    post.action = AppContentAction::fromJson(fieldOf(object, "action"));
    const Json& payload = fieldOf(object, "payload");
    if (payload.is_object()) post.payload = mapOf(payload);
    post.resolvedLocale = optionalTextOf(fieldOf(object, "resolved_locale"));
    return post;
}

bool AppContentPost::showsBadge() const {
    const QVariant value = payload.value(QStringLiteral("show_badge"));
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() == QMetaType::QString) return value.toString().toLower() != QLatin1String("false");
    // A missing key, null or a number, even 0, leaves the badge on.
    return true;
}

std::optional<int> AppContentPost::bannerExposeDays() const {
    const QVariant value = payload.value(QStringLiteral("expose_days"));
    std::optional<int> days;
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int parsed = value.toString().trimmed().toInt(&ok);
        if (ok) days = parsed;
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        days = clampedInt(value.toDouble());
    }
    // Zero and negative counts are no period: 7.9 gives 7, but 0.5 truncates to 0 and gives
    // nothing.
    if (!days || *days < 1) return std::nullopt;
    return days;
}

QVariant AppContentPost::toVariant() const { return QVariant::fromValue(*this); }

std::optional<AppContentPost> AppContentPost::fromVariant(const QVariant& value) {
    // The cast below does no check of its own, so the exact type is required first. An empty
    // QVariant fails here too.
    if (value.metaType() != QMetaType::fromType<AppContentPost>()) return std::nullopt;
    return *static_cast<const AppContentPost*>(value.constData());
}

}  // namespace quillet
