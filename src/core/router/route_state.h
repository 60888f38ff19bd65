#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillet {

// One location split into what a route reads: path parameters, query
// parameters (decoded; a repeated key keeps its last value) and the extra
// object handed over by the caller.
struct RouteState {
    QString location;
    QString path;         // decoded, for reading
    QString encodedPath;  // percent-encoded, for matching: an encoded "/" stays inside its segment
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> query;
    QVariant extra;

    std::optional<QString> queryValue(const QString& key) const;
    QString pathParameter(const QString& key) const { return pathParameters.value(key); }
    // The extra as a map from text keys to values; anything else is an empty map.
    QVariantMap extraMap() const;
};

// Splits "/a/b?x=1" into path and query.
RouteState parseLocation(const QString& location, QVariant extra = {});

// Matches a percent-encoded path against a pattern such as "/expense/:id",
// segment by segment; fills the named segments, each decoded on its own, on
// success.
bool matchPattern(const QString& pattern, const QString& path, QMap<QString, QString>& parameters);

}  // namespace quillet
