#include "app/navigator/desktop_navigator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <qcoro/qcorosignal.h>

namespace quillet {

DesktopNavigatorKey desktopRootNavigatorKey;

namespace {

constexpr int kSidePanelMaxWidth = 560;

// The dimmed area beside a side panel; a click on it closes the panel.
class PanelBarrier : public QWidget {
public:
    PanelBarrier(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("page_barrier"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 138));  // black at 54 %
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

QRect panelRect(const QRect& area) {
    const int width = std::min(kSidePanelMaxWidth, std::max(area.width() / 2, std::min(area.width(), 420)));
    return QRect(area.right() - width + 1, area.top(), width, area.height());
}

}  // namespace

struct DesktopNavigator::Page {
    RoutePage route;
    QWidget* frame = nullptr;      // fills the navigator
    QWidget* screen = nullptr;     // the built screen
    QWidget* barrier = nullptr;    // side panels only
    std::unique_ptr<ProviderContainer> scope;  // pages that own a container scope
    std::shared_ptr<PageCompletion> completion;
    std::function<bool()> popGuard;
};

DesktopNavigator::DesktopNavigator(ProviderContainer& container, ScreenFactory factory, DesktopNavigatorKey* key,
                                   QWidget* parent)
    : QWidget(parent), _container(container), _factory(std::move(factory)), _router(container.read(desktopGoRouterProvider)) {
    setObjectName(QStringLiteral("desktopNavigator"));
    if (key) key->_navigator = this;
}

DesktopNavigator::~DesktopNavigator() {
    // Whoever awaits a page's result hears that it closed without one.
    while (!_pages.empty()) removeTop({});
}

DesktopNavigator* DesktopNavigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<DesktopNavigator*>(w)) return navigator;
    }
    return nullptr;
}

void DesktopNavigator::go(const QString& location, const QVariant& extra) {
    while (!_pages.empty()) removeTop({});
    pushPage(location, extra, std::make_shared<PageCompletion>());
}

void DesktopNavigator::push(const QString& location, const QVariant& extra) {
    pushPage(location, extra, std::make_shared<PageCompletion>());
}

QCoro::Task<QVariant> DesktopNavigator::pushForResult(const QString& location, const QVariant& extra) {
    auto completion = std::make_shared<PageCompletion>();
    pushPage(location, extra, completion);
    if (completion->isDone()) co_return QVariant();
    const QVariant result = co_await qCoro(completion.get(), &PageCompletion::completed);
    co_return result;
}

void DesktopNavigator::pushPage(const QString& location, const QVariant& extra,
                                std::shared_ptr<PageCompletion> completion) {
    auto page = std::make_unique<Page>();
    page->route = _router->resolve(location, extra);
    page->completion = std::move(completion);
    if (page->route.ownsProviderScope) {
        page->scope = std::make_unique<ProviderContainer>(
            _scopeOverrides ? _scopeOverrides(page->route) : std::vector<Override>{}, &_container);
    }
    ProviderContainer& scope = page->scope ? *page->scope : _container;

    page->frame = createFrame(page->route.kind);
    const PageContext context{page->route, *this, scope};
    page->screen = _factory(context);
    showPage(std::move(page));
}

QCoro::Task<QVariant> DesktopNavigator::pushScreenForResult(QWidget* screen, const QString& location, PageKind kind) {
    auto page = std::make_unique<Page>();
    page->route.location = location;
    page->route.kind = kind;
    page->route.screen = QString::fromLatin1(screen->metaObject()->className());
    auto completion = std::make_shared<PageCompletion>();
    page->completion = completion;
    page->frame = createFrame(kind);
    page->screen = screen;
    showPage(std::move(page));
    if (completion->isDone()) co_return QVariant();
    const QVariant result = co_await qCoro(completion.get(), &PageCompletion::completed);
    co_return result;
}

QWidget* DesktopNavigator::createFrame(PageKind kind) {
    auto* frame = new QWidget(this);
    // A side panel's host stays unpainted, so that its barrier dims the page
    // beneath instead of a flat background.
    frame->setObjectName(kind == PageKind::sidePanel ? QStringLiteral("desktopSidePanelHost") : QStringLiteral("desktopPageHost"));
    frame->setAttribute(Qt::WA_StyledBackground, kind != PageKind::sidePanel);
    frame->setGeometry(rect());
    return frame;
}

void DesktopNavigator::showPage(std::unique_ptr<Page> page) {
    page->screen->setParent(page->frame);
    if (page->route.kind == PageKind::sidePanel) {
        page->barrier = new PanelBarrier([this] { maybePop(); }, page->frame);
    }
    Page& added = *page;
    _pages.push_back(std::move(page));
    layoutPages();
    added.frame->show();
    added.screen->show();
    added.frame->raise();
    updateVisibility();
    animateIn(added);
    Q_EMIT locationChanged(added.route.location);
}

bool DesktopNavigator::handleEscape() {
    if (!canPop()) return false;
    maybePop();
    return true;
}

void DesktopNavigator::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && handleEscape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopNavigator::animateIn(Page& page) {
    const PageTransition transition = transitionOf(page.route.kind, page.route.instant);
    if (transition.inMs <= 0 || _pages.size() <= 1 || page.route.kind == PageKind::plain ||
        page.route.kind == PageKind::fade)
        return;
    QWidget* moving = page.route.kind == PageKind::sidePanel ? page.screen : page.frame;
    const QPoint end = moving->pos();
    QPoint start = end;
    QEasingCurve curve = QEasingCurve::OutCubic;
    switch (page.route.kind) {
        case PageKind::right:
            start.setX(width());
            curve = QEasingCurve::InOutCubic;
            break;
        case PageKind::bottom: start.setY(height()); break;
        case PageKind::sidePanel: start.setX(width()); break;
        default: return;
    }
    auto* animation = new QPropertyAnimation(moving, "pos", moving);
    animation->setDuration(transition.inMs);
    animation->setStartValue(start);
    animation->setEndValue(end);
    animation->setEasingCurve(curve);
    // The end position is set again after a resize, so an interrupted slide
    // never leaves a page out of place.
    connect(animation, &QPropertyAnimation::finished, this, &DesktopNavigator::layoutPages);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool DesktopNavigator::maybePop(const QVariant& result) {
    if (!canPop()) return false;
    if (const auto& guard = _pages.back()->popGuard; guard && !guard()) return false;
    pop(result);
    return true;
}

void DesktopNavigator::pop(const QVariant& result) {
    if (!canPop()) return;
    removeTop(result);
    updateVisibility();
    if (!_pages.empty()) Q_EMIT locationChanged(_pages.back()->route.location);
}

void DesktopNavigator::popToRoot() {
    if (!canPop()) return;
    while (_pages.size() > 1) removeTop({});
    updateVisibility();
    Q_EMIT locationChanged(_pages.back()->route.location);
}

void DesktopNavigator::removeTop(const QVariant& result) {
    std::unique_ptr<Page> page = std::move(_pages.back());
    _pages.pop_back();
    // Deleted later: the pop may come from a click inside the page itself
    // (its barrier, its back button). The container scope lives as long as
    // the page's widgets.
    page->frame->hide();
    std::shared_ptr<ProviderContainer> scope = std::move(page->scope);
    connect(page->frame, &QObject::destroyed, [scope] {});
    page->frame->deleteLater();
    page->completion->complete(result);
}

void DesktopNavigator::setPopGuard(QWidget* screen, std::function<bool()> guard) {
    for (auto& page : _pages) {
        if (page->screen == screen) page->popGuard = std::move(guard);
    }
}

const RoutePage* DesktopNavigator::topRoute() const { return _pages.empty() ? nullptr : &_pages.back()->route; }
QWidget* DesktopNavigator::topScreen() const { return _pages.empty() ? nullptr : _pages.back()->screen; }
QWidget* DesktopNavigator::screenAt(int index) const { return _pages.at(static_cast<size_t>(index))->screen; }
ProviderContainer& DesktopNavigator::containerAt(int index) const {
    const auto& page = _pages.at(static_cast<size_t>(index));
    return page->scope ? *page->scope : _container;
}
QString DesktopNavigator::currentLocation() const { return _pages.empty() ? QString() : _pages.back()->route.location; }

void DesktopNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPages();
}

void DesktopNavigator::layoutPages() {
    for (auto& page : _pages) {
        page->frame->setGeometry(rect());
        if (page->route.kind == PageKind::sidePanel) {
            const QRect panel = panelRect(page->frame->rect());
            page->barrier->setGeometry(0, 0, panel.left(), page->frame->height());
            page->screen->setGeometry(panel);
        } else {
            page->screen->setGeometry(page->frame->rect());
        }
    }
}

void DesktopNavigator::updateVisibility() {
    // A page is visible when every page above it lets it show through.
    bool covered = false;
    for (auto it = _pages.rbegin(); it != _pages.rend(); ++it) {
        (*it)->frame->setVisible(!covered);
        if (transitionOf((*it)->route.kind).opaque) covered = true;
    }
}

}  // namespace quillet
