#pragma once

#include <QString>
#include <QVariantMap>

namespace quillet {

// How a page comes onto the navigator stack and whether the page below stays
// visible.
enum class PageKind {
    fade,       // the scaffold at "/"
    right,      // slides in from the right edge
    bottom,     // slides up from the bottom edge (full-page entry screens)
    sidePanel,  // a panel over the dimmed page below
    instant,    // shown as is
    plain,      // error pages
};

struct PageTransition {
    int inMs = 0;
    int outMs = 0;
    bool opaque = true;
};

PageTransition transitionOf(PageKind kind, bool instant = false);
QString pageKindName(PageKind kind);

// What a location resolves to: which screen, built with which arguments, on
// which kind of page. Screens are named by class so that this stays free of
// widgets; the window's navigator turns the name into a widget.
struct RoutePage {
    QString location;  // as pushed, query included
    QString pattern;   // the matched route; empty for the not-found page
    PageKind kind = PageKind::plain;
    bool instant = false;  // a side panel that appears without animation
    QString screen;
    QVariantMap arguments;  // constructor arguments by name; a missing key means none
    // The page gets its own child scope of the state container, so that two
    // such pages open at once never share a view model.
    bool ownsProviderScope = false;
};

// The screen names of the pages the router builds itself.
inline const QString kNotFoundScreen = QStringLiteral("RouteNotFoundPage");
inline const QString kSharedExpenseLoadErrorScreen = QStringLiteral("SharedExpenseLoadErrorPage");
inline const QString kExpenseLoadErrorScreen = QStringLiteral("ExpenseLoadErrorPage");

}  // namespace quillet
