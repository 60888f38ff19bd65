/*
 * Turns a location string into a RouteState and tests its path against route patterns.
 * parseLocation fills everything but the path parameters, which matchPattern delivers through its
 * own map. Both work on plain values and keep no state between calls.
 */
#include "core/router/route_state.h"

#include <QUrl>
#include <QUrlQuery>

namespace quillet {

// Tells a missing key (none) from a key present with an empty value.
std::optional<QString> RouteState::queryValue(const QString& key) const {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return *it;
}

QVariantMap RouteState::extraMap() const {
    // Compares the exact type, so a variant that could merely be converted to a map still gives an
    // empty one.
    if (extra.typeId() == QMetaType::QVariantMap) return extra.toMap();
    return {};
}

RouteState parseLocation(const QString& location, QVariant extra) {
    RouteState state;
    state.location = location;
    state.extra = std::move(extra);
    const QUrl url(location, QUrl::TolerantMode);
    state.path = url.path(QUrl::FullyDecoded);
    state.encodedPath = url.path(QUrl::FullyEncoded);
    // A location with only a query, such as "?x=1", has an empty path and counts as the root.
    if (state.path.isEmpty()) state.path = QStringLiteral("/");
    if (state.encodedPath.isEmpty()) state.encodedPath = QStringLiteral("/");
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) state.query.insert(key, value);
    return state;
}

static QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

bool matchPattern(const QString& pattern, const QString& path, QMap<QString, QString>& parameters) {
    const QStringList want = segmentsOf(pattern);
    QStringList have = segmentsOf(path);
    // Empty parts are dropped by the split, so "/expense/" has one segment like "/expense" and
    // cannot match "/expense/:id".
    if (want.size() != have.size()) return false;
    for (QString& segment : have) segment = QUrl::fromPercentEncoding(segment.toUtf8());
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            found.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != QUrl::fromPercentEncoding(have[i].toUtf8())) {
            return false;
        }
    }
    // Handed over only after every segment matched, so a failed attempt leaves the caller's map as
    // it was.
    parameters = std::move(found);
    return true;
}

}  // namespace quillet
