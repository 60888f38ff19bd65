#pragma once

#include <QWidget>

namespace quillet {

// Shown for a location that matches no route: the location and a way home.
class RouteNotFoundPage : public QWidget {
public:
    RouteNotFoundPage(const QString& location, QWidget* parent = nullptr);
};

// A plain page with a title and one centred message (an entry that cannot be
// loaded from its link).
class RouteMessagePage : public QWidget {
public:
    RouteMessagePage(const QString& objectName, const QString& title, const QString& message, QWidget* parent = nullptr);
};

}  // namespace quillet
