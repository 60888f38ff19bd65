#include "app/navigator/desktop_navigator.h"

#include "l10n/app_language.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {

// The dimmed area under a side panel; a click on it asks the page to close.
// It fades in and out with the panel.
class PanelBarrier : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    PanelBarrier(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("page_barrier"));
        setAccessibleName(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Dismiss")));
    }
    qreal opacity() const { return _opacity; }
    void setOpacity(qreal opacity) {
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(138 * _opacity)));  // black at 54 %
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
    qreal _opacity = 1.0;
};

// What stays on screen of a closed side panel while it slides out: a picture
// of the panel over a fading barrier. The page itself is gone already, so
// nothing in it can be clicked or found any more.
class SidePanelExitGhost : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    SidePanelExitGhost(const QPixmap& panel, QWidget* parent) : QWidget(parent), _panel(panel) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
    }
    qreal progress() const { return _progress; }
    void setProgress(qreal progress) {
        _progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(138 * (1.0 - _progress))));
        painter.drawPixmap(QPoint(int(width() * _progress), 0), _panel);
    }

private:
    QPixmap _panel;
    qreal _progress = 0;
};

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
    if (key) key->attach(this, this);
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
        page->barrier->lower();  // under the panel, which lets clicks beside it through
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
    if (page.route.kind == PageKind::sidePanel) {
        auto* fade = new QPropertyAnimation(page.barrier, "opacity", page.barrier);
        fade->setDuration(transition.inMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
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

void DesktopNavigator::slideOut(Page& page) {
    const int outMs = transitionOf(page.route.kind, page.route.instant).outMs;
    if (outMs <= 0 || !isVisible() || !page.frame->isVisible()) return;
    auto* ghost = new SidePanelExitGhost(page.screen->grab(), this);
    ghost->show();
    ghost->raise();
    auto* animation = new QPropertyAnimation(ghost, "progress", ghost);
    animation->setDuration(outMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The entry's ease-out run backwards.
    animation->setEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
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
    if (page->route.kind == PageKind::sidePanel) slideOut(*page);
    // Hiding the focused page would hand the focus on as if Tab had been
    // pressed, and the first tab of the sidebar would show a keyboard ring:
    // the navigator keeps it instead.
    if (QWidget* focused = window()->focusWidget(); focused && page->frame->isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
    page->frame->hide();
    std::shared_ptr<ProviderContainer> scope = std::move(page->scope);
    connect(page->frame, &QObject::destroyed, [scope] {});
    page->frame->deleteLater();
    page->completion->complete(result);
}

void DesktopNavigator::setPopGuard(QWidget* screen, std::function<bool()> guard) {
    for (auto& page : _pages) {
        // The screen may sit inside the page's own (a panel around it).
        if (page->screen == screen || page->screen->isAncestorOf(screen)) page->popGuard = std::move(guard);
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
        // A side panel's screen fills its page as well and places its panel
        // itself; the barrier lies under it.
        if (page->barrier) page->barrier->setGeometry(page->frame->rect());
        page->screen->setGeometry(page->frame->rect());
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

#include "desktop_navigator.moc"
