#pragma once

#include "core/router/desktop_router.h"
#include "core/router/navigator.h"
#include "platform/state/provider_container.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quillet {

class DesktopNavigator;

// What a screen factory gets to build a page: the page it resolves to, the
// navigator that shows it and the container scope of the page.
struct PageContext {
    const RoutePage& page;
    DesktopNavigator& navigator;
    ProviderContainer& container;
};

using ScreenFactory = std::function<QWidget*(const PageContext& context)>;

using DesktopNavigatorKey = NavigatorKey;

// The page stack of the main window. Locations are resolved by the router;
// each page is built by the screen factory and stacked over the previous one.
// Opaque pages hide what lies below (kept alive, so each keeps its state);
// side panels leave it visible under a dimming barrier that closes the panel.
class DesktopNavigator : public QWidget, public Navigator {
    Q_OBJECT
public:
    DesktopNavigator(ProviderContainer& container, ScreenFactory factory, DesktopNavigatorKey* key = nullptr,
                     QWidget* parent = nullptr);
    ~DesktopNavigator() override;

    // The navigator a widget is shown in (its nearest ancestor), if any.
    static DesktopNavigator* of(const QWidget* widget);

    // Navigator (see core/router/navigator.h).
    void go(const QString& location, const QVariant& extra = {}) override;
    void push(const QString& location, const QVariant& extra = {}) override;
    QCoro::Task<QVariant> pushForResult(const QString& location, const QVariant& extra = {}) override;
    QCoro::Task<QVariant> pushScreenForResult(QWidget* screen, const QString& location, PageKind kind) override;
    bool maybePop(const QVariant& result = {}) override;
    void pop(const QVariant& result = {}) override;
    void popToRoot() override;
    bool canPop() const override { return _pages.size() > 1; }
    void setPopGuard(QWidget* screen, std::function<bool()> guard) override;

    // Overrides for the container scope of pages that own one.
    void setPageScopeOverrides(std::function<std::vector<Override>(const RoutePage&)> overrides) {
        _scopeOverrides = std::move(overrides);
    }

    int depth() const { return static_cast<int>(_pages.size()); }
    const RoutePage* topRoute() const;
    QWidget* topScreen() const override;
    QWidget* screenAt(int index) const;
    ProviderContainer& containerAt(int index) const;
    QString currentLocation() const override;
    QWidget* widget() override { return this; }
    // Escape that no widget took: closes the side panel or the routed page on
    // top (through its pop guard). True when it did.
    bool handleEscape();

Q_SIGNALS:
    void locationChanged(const QString& location);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Page;
    void pushPage(const QString& location, const QVariant& extra, std::shared_ptr<class PageCompletion> completion);
    QWidget* createFrame(PageKind kind);
    void showPage(std::unique_ptr<Page> page);
    void removeTop(const QVariant& result);
    void layoutPages();
    void updateVisibility();
    void animateIn(Page& page);
    void slideOut(Page& page);

    ProviderContainer& _container;
    ScreenFactory _factory;
    std::shared_ptr<DesktopRouter> _router;
    std::function<std::vector<Override>(const RoutePage&)> _scopeOverrides;
    std::vector<std::unique_ptr<Page>> _pages;
};

// Signals the end of one page to whoever awaits its result.
class PageCompletion : public QObject {
    Q_OBJECT
public:
    void complete(const QVariant& result) {
        if (_done) return;
        _done = true;
        Q_EMIT completed(result);
    }
    bool isDone() const { return _done; }

Q_SIGNALS:
    void completed(const QVariant& result);

private:
    bool _done = false;
};

}  // namespace quillet
