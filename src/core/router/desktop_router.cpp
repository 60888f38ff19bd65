/*
 * Resolves a location to a page by trying the routes in list order: the first whose pattern
 * matches builds it, so an earlier route wins over a later one.
 */
#include "core/router/desktop_router.h"

namespace quillet {

std::optional<QString> sharedGroupIdOf(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("sharedGroupId"));
    if (value.isNull() || !value.canConvert<QString>()) return std::nullopt;
    // Trimmed before the empty check, so "  " counts as no id and " g1 " gives "g1".
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

RoutePage DesktopRouter::resolve(const QString& location, const QVariant& extra) const {
    RouteState state = parseLocation(location, extra);
    for (const Route& route : _routes) {
        if (matchPattern(route.pattern, state.encodedPath, state.pathParameters)) return route.build(state);
    }
    // No pattern matched: the caller still gets a page, carrying the location unchanged.
    RoutePage notFound;
    notFound.location = location;
    notFound.kind = PageKind::plain;
    notFound.screen = kNotFoundScreen;
    notFound.arguments = {{QStringLiteral("location"), location}};
    return notFound;
}

}  // namespace quillet
