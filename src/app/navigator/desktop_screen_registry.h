#pragma once

#include "app/navigator/desktop_navigator.h"

#include <QHash>

namespace quillet {

// Builds the screen of each page by the class name the router gives. Every
// screen of the route table is listed here; a screen that is not built yet
// is its stand-in page, and building it means replacing its entry.
class DesktopScreenRegistry {
public:
    DesktopScreenRegistry();  // every screen the router can name

    void set(const QString& screen, ScreenFactory factory) { _factories.insert(screen, std::move(factory)); }
    bool contains(const QString& screen) const { return _factories.contains(screen); }
    QStringList screens() const { return _factories.keys(); }
    // The factory the navigator uses; an unknown name shows the not-found page.
    ScreenFactory factory() const;

private:
    QHash<QString, ScreenFactory> _factories;
};

}  // namespace quillet
