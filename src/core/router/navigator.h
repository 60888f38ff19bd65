#pragma once

#include "core/router/route_page.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// Navigation as a screen sees it: the page stack that hosts it. The window's
// navigator implements it; a screen finds its own with of(), or is handed one.
class Navigator {
public:
    virtual ~Navigator() = default;

    // The navigator an object is shown in (its nearest ancestor), if any. A
    // widget's parent object is its parent widget.
    static Navigator* of(const QObject* object) {
        for (QObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
            if (auto* navigator = dynamic_cast<Navigator*>(o)) return navigator;
        }
        return nullptr;
    }

    // Replaces the whole stack with the page of the location.
    virtual void go(const QString& location, const QVariant& extra = {}) = 0;
    virtual void push(const QString& location, const QVariant& extra = {}) = 0;
    // Completes with what the page hands to pop(); with nothing when the page
    // is closed otherwise (a tab switch, the window closing).
    virtual QCoro::Task<QVariant> pushForResult(const QString& location, const QVariant& extra = {}) = 0;
    // Stacks a screen the caller built (a sheet that hands back a result of
    // its own) as a page of `kind`; the navigator owns it from then on.
    // `location` names the page for the location history only.
    virtual QCoro::Task<QVariant> pushScreenForResult(QWidget* screen, const QString& location, PageKind kind) = 0;

    // Closes the top page unless its pop guard refuses; false when nothing closed.
    virtual bool maybePop(const QVariant& result = {}) = 0;
    // Closes the top page regardless of its guard (never the last page).
    virtual void pop(const QVariant& result = {}) = 0;
    // Closes every page above the first.
    virtual void popToRoot() = 0;
    virtual bool canPop() const = 0;

    // A page may refuse to be closed by the user (unsaved edits). The guard is
    // asked by maybePop() only.
    virtual void setPopGuard(QWidget* screen, std::function<bool()> guard) = 0;

    virtual QWidget* topScreen() const = 0;
    virtual QString currentLocation() const = 0;
    // The widget that shows the pages; the navigator lives as long as it.
    virtual QWidget* widget() = 0;
};

// Reaches the window's root navigator from outside any page (dialogs raised
// by listeners above the routed pages).
class NavigatorKey {
public:
    Navigator* currentNavigator() const { return _holder ? _navigator : nullptr; }
    // `holder` is the object whose lifetime is the navigator's.
    void attach(Navigator* navigator, QObject* holder) {
        _navigator = navigator;
        _holder = holder;
    }

private:
    Navigator* _navigator = nullptr;
    QPointer<QObject> _holder;
};
inline NavigatorKey desktopRootNavigatorKey;

}  // namespace quillet
