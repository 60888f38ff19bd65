#pragma once

#include "core/router/route_page.h"
#include "core/router/route_state.h"
#include "platform/state/provider.h"

#include <functional>
#include <vector>

namespace quillet {

// The route table of the main application: an ordered list of path patterns,
// each turning its parameters and extra object into the page to show. Routes
// are flat and matched in order, so a fixed segment ("/expense/add") wins over
// a parameter ("/expense/:id"). Any location that matches nothing resolves to
// the not-found page; resolving never fails. The matching is here; the table
// (the constructor) is the shell's, in app/navigator/desktop_route_table.cpp,
// since it names the screens and decodes parameters that are feature types.
class DesktopRouter {
public:
    using Build = std::function<RoutePage(const RouteState&)>;
    struct Route {
        QString pattern;
        Build build;
    };

    DesktopRouter();
    // Routes refer back to the router, so it is never copied.
    DesktopRouter(const DesktopRouter&) = delete;
    DesktopRouter& operator=(const DesktopRouter&) = delete;

    RoutePage resolve(const QString& location, const QVariant& extra = {}) const;
    const std::vector<Route>& routes() const { return _routes; }

    // Answers whether a personal expense with that id exists; with it set, an
    // expense route for an unknown id shows the error page instead of an
    // empty entry screen.
    void setExpenseExists(std::function<bool(qint64)> expenseExists) { _expenseExists = std::move(expenseExists); }

private:
    RoutePage expenseById(const RouteState& state, const QString& argument) const;

    std::vector<Route> _routes;
    std::function<bool(qint64)> _expenseExists;
};

// The router, kept for the life of the container.
// Defined with the table, in the shell.
extern const Provider<DesktopRouter> desktopGoRouterProvider;

// The shared group id of an entry route's extra: its "sharedGroupId" with
// surrounding blanks removed; missing or empty means the personal ledger.
std::optional<QString> sharedGroupIdOf(const QVariantMap& extra);

}  // namespace quillet
