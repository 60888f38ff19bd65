/*
 * Reads where the feedback form was opened from out of a route's query, keeping only values that
 * pass a check. Each key is trimmed and limited in length first, then compared with a fixed list
 * or a pattern. A value that fails is dropped without an error, and only the source then gets a
 * default.
 */
#include "features/feedback/domain/feedback_entry_attribution.h"

#include <QRegularExpression>
#include <QStringList>

namespace quillet {

namespace {

constexpr int kMaxAttributionLength = 80;

// The trimmed value, or none when it is missing, empty or too long.
std::optional<QString> attributionValue(const QMap<QString, QString>& query, const QString& key) {
    const auto found = query.constFind(key);
    if (found == query.constEnd()) return std::nullopt;
    const QString trimmed = found->trimmed();
    // Too long a value is dropped, not cut, since a shortened id or slug would name something
    // else.
    if (trimmed.isEmpty() || trimmed.size() > kMaxAttributionLength) return std::nullopt;
    return trimmed;
}

std::optional<QString> oneOf(const std::optional<QString>& value, const QStringList& allowed) {
    // Case counts: "Settings" is not "settings" and is dropped.
    if (value && allowed.contains(*value, Qt::CaseSensitive)) return value;
    return std::nullopt;
}

std::optional<QString> matching(const std::optional<QString>& value, const QRegularExpression& pattern) {
    // hasMatch also accepts a match inside the text, so a pattern must carry its own ^ and $.
    if (value && pattern.match(*value).hasMatch()) return value;
    return std::nullopt;
}

}  // namespace

FeedbackEntryAttribution FeedbackEntryAttribution::fromQuery(const QMap<QString, QString>& query) {
    static const QStringList sources = {QStringLiteral("more_tab"), QStringLiteral("app_content"), QStringLiteral("settings"),
                                        QStringLiteral("deep_link"), QStringLiteral("unknown")};
    static const QStringList surfaces = {QStringLiteral("board"), QStringLiteral("dashboard_banner"),
                                         QStringLiteral("startup_popup"), QStringLiteral("detail")};
    static const QStringList kinds = {QStringLiteral("notice"),      QStringLiteral("event"), QStringLiteral("feature"),
                                      QStringLiteral("emergency"),   QStringLiteral("maintenance"),
                                      QStringLiteral("legal"),       QStringLiteral("update")};
    static const QRegularExpression contentId(
        QStringLiteral("^(?:[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}|[A-Za-z0-9_-]{1,80})$"));
    // At most 1 + 78 + 1 = 80 characters, with no hyphen at either end: "a" and "spring-sale"
    // pass, "sale-" does not.
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{0,78}[a-z0-9])?$"));

    FeedbackEntryAttribution attribution;
    // A missing source and an unlisted one both end as "unknown"; the fields below stay empty
    // instead.
    attribution.source = oneOf(attributionValue(query, QStringLiteral("source")), sources).value_or(QStringLiteral("unknown"));
    attribution.sourceSurface = oneOf(attributionValue(query, QStringLiteral("source_surface")), surfaces);
    attribution.refContentId = matching(attributionValue(query, QStringLiteral("ref_content_id")), contentId);
    attribution.refSlug = matching(attributionValue(query, QStringLiteral("ref_slug")), slug);
    attribution.refKind = oneOf(attributionValue(query, QStringLiteral("ref_kind")), kinds);
    return attribution;
}

}  // namespace quillet
