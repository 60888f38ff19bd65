/*
 * Fixed tables that turn a page kind into its transition timing and its printed name.
 */
#include "core/router/route_page.h"

namespace quillet {

// Each entry reads as in milliseconds, out milliseconds, opaque. The instant flag matters to the
// side panel alone: its entry drops from 260 to 0, yet closing still takes 200.
PageTransition transitionOf(PageKind kind, bool instant) {
    switch (kind) {
        case PageKind::fade: return {300, 300, true};
        case PageKind::right: return {300, 300, true};
        case PageKind::bottom: return {300, 300, true};
        case PageKind::sidePanel: return {instant ? 0 : 260, 200, false};
        case PageKind::instant: return {0, 0, true};
        case PageKind::plain: return {300, 300, true};
    }
    // Reached only by a value outside the enum, which gets no animation and an opaque page.
    return {};
}

QString pageKindName(PageKind kind) {
    switch (kind) {
        case PageKind::fade: return QStringLiteral("fade");
        case PageKind::right: return QStringLiteral("right");
        case PageKind::bottom: return QStringLiteral("bottom");
        case PageKind::sidePanel: return QStringLiteral("sidePanel");
        case PageKind::instant: return QStringLiteral("instant");
        case PageKind::plain: return QStringLiteral("plain");
    }
    return {};
}

}  // namespace quillet
