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
    QString path;         // decoded
    QString encodedPath;  // with its percent escapes, for matching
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

// Matches an encoded path against a pattern such as "/expense/:id", segment
// by segment; fills the named segments on success. Each segment is decoded
// after the split, so an id holding "/", "?" or "#" stays one segment.
bool matchPattern(const QString& pattern, const QString& path, QMap<QString, QString>& parameters);

}  // namespace quillet
