/*
 * Puts the sidebar beside a stack with one page per tab and adds keyboard shortcuts and image
 * drops. The selected index lives in selectedTabIndexProvider: onTabSelected writes it, and a
 * listener calls showSelected, which turns both the stack and the sidebar. Sidebar clicks and key
 * presses lead into the same onTabSelected, so they behave alike. Other pages are pushed on the
 * navigator, and a drop is acted on only while none is pushed.
 */
#include "features/main/presentation/desktop/desktop_scaffold.h"

#include "core/router/navigator.h"
#include "core/shell/shell_analytics.h"
#include "core/shell/shell_providers.h"
#include "core/shell/shell_sync_control.h"
#include "core/utils/drop_image_file.h"
#include "features/budget/presentation/desktop/desktop_budget_report_wrapper.h"
#include "features/dashboard/presentation/desktop/desktop_dashboard_wrapper.h"
#include "features/calendar/presentation/desktop/desktop_calendar_screen.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/main/presentation/desktop/desktop_more_tab.h"
#include "features/main/presentation/desktop/desktop_sidebar.h"
#include "features/main/presentation/desktop/receipt_drop_overlay.h"
#include "features/main/presentation/desktop_expense_add_route.h"
#include "features/main/presentation/desktop_nav_tab.h"
#include "features/main/presentation/desktop_tab_refresh.h"
#include "features/receipt/data/image_storage_service.h"
#include "features/shared_ledger/domain/shared_dashboard_refresh.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "l10n/app_language.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QStackedWidget>

namespace quillet {

namespace {

// Sees every key press of the scaffold's window, whatever has the focus, and
// hands it to the scaffold first.
class ScaffoldShortcutFilter : public QObject {
public:
    // The scaffold is also the parent, so the filter is deleted with it and needs no owner of its
    // own.
    explicit ScaffoldShortcutFilter(DesktopScaffold* scaffold) : QObject(scaffold), _scaffold(scaffold) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application, this sees the events of all its objects; returning false
        // lets them go on unchanged.
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Objects that are no widgets, and widgets in other windows such as a separate dialog,
        // keep their keys.
        if (!widget || widget->window() != _scaffold->window()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Without this, holding Ctrl+N would push one page after another.
        if (key->isAutoRepeat()) return false;
        // A true answer stops the event here, so the focused field does not also act on the
        // shortcut.
        return _scaffold->handleKeyPress(key->key(), key->modifiers());
    }

private:
    DesktopScaffold* _scaffold;
};

}  // namespace

DesktopScaffold::DesktopScaffold(ProviderContainer& container, Navigator& navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("desktopScaffold"));
    setAttribute(Qt::WA_StyledBackground);
    setAcceptDrops(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _sidebar = new DesktopSidebar(container, container.read(shellSyncControlProvider), this);
    layout->addWidget(_sidebar);
    _content = new QStackedWidget(this);
    _content->setObjectName(QStringLiteral("desktop_tab_content"));
    layout->addWidget(_content, 1);

    // Pages are added in tab order, so a page's place in the stack equals its tab index;
    // showSelected relies on that.
    for (int index = 0; index < kDesktopNavTabCount; ++index) {
        _tabs[static_cast<size_t>(index)] = makeTab(index);
        _content->addWidget(_tabs[static_cast<size_t>(index)]);
    }

    connect(_sidebar, &DesktopSidebar::tabClicked, this, &DesktopScaffold::onTabSelected);
    connect(_sidebar, &DesktopSidebar::addManualRequested, this, &DesktopScaffold::pushExpenseAdd);
    connect(_sidebar, &DesktopSidebar::addReceiptRequested, this,
            [this] { _navigator.push(QStringLiteral("/batch/queue")); });
    connect(_sidebar, &DesktopSidebar::addBulkRequested, this,
            [this] { _navigator.push(QStringLiteral("/expense/bulk")); });

    // The overlay is in no layout, so resizeEvent and setDragging give it its size.
    _dropOverlay = new ReceiptDropOverlay(this);
    _snack = new SnackMessage(this);

    showSelected(selectedTab());
    _knownVersion = container.read(expenseDataVersionProvider);
    // A data change refreshes the tab on screen at once; the others refresh
    // when they are next selected.
    container.listen(expenseDataVersionProvider, this, [this](const int& version) {
        // Only a higher version refreshes, but each one is remembered. From 5 to 6 refreshes; from
        // 6 to 0 does not, and the next step to 1 does again.
        const bool rose = version > _knownVersion;
        _knownVersion = version;
        if (rose) refreshDesktopTabIfNeeded(_container, selectedTab());
    });
    // Code that sets the provider directly also moves the visible tab through this listener.
    container.listen(selectedTabIndexProvider, this, [this](const int& index) { showSelected(index); });

    _shortcutFilter = new ScaffoldShortcutFilter(this);
    qApp->installEventFilter(_shortcutFilter);
}

// As a child, the filter lives until the base destructor deletes it. Taking it off first keeps key
// presses from reaching a scaffold whose own members are already gone. The application object must
// still exist here.
DesktopScaffold::~DesktopScaffold() { qApp->removeEventFilter(_shortcutFilter); }

// The pages are made without a parent; adding them to the stacked widget gives them one. An index
// that matches no case also ends at the More tab.
QWidget* DesktopScaffold::makeTab(int index) {
    switch (static_cast<DesktopNavTab>(index)) {
        case DesktopNavTab::dashboard: return new DesktopDashboardWrapper(_container, &_navigator);
        case DesktopNavTab::calendar: return new DesktopCalendarScreen(_container);
        case DesktopNavTab::expense: return new DesktopExpenseWrapper(_container);
        case DesktopNavTab::stats: return new DesktopStatsWrapper(_container, &_navigator);
        case DesktopNavTab::budgetReport: return new DesktopBudgetReportWrapper(_container, &_navigator);
        case DesktopNavTab::more: break;
    }
    return new DesktopMoreTab(_container, _navigator);
}

int DesktopScaffold::selectedTab() const { return _container.read(selectedTabIndexProvider); }

void DesktopScaffold::showSelected(int index) {
    // An index out of range is ignored, so the stack and the sidebar keep showing the same tab.
    if (index < 0 || index >= kDesktopNavTabCount) return;
    _content->setCurrentIndex(index);
    _sidebar->setSelectedTab(index);
}

// Choosing the current tab again still closes the pushed pages and refreshes it, but is neither
// logged nor followed by a remote refresh. The previous index has to be read before setState
// overwrites it.
void DesktopScaffold::onTabSelected(int index) {
    const int previous = selectedTab();
    _navigator.popToRoot();
    // Comes before the switch, so the refresh is already asked for when the tab appears.
    refreshDesktopTabIfNeeded(_container, index);
    _container.setState(selectedTabIndexProvider, index);
    if (index == previous) return;
    const QString screen = desktopNavScreenName(desktopNavTabAt(index));
    auto analytics = _container.read(shellAnalyticsProvider);
    analytics->logScreenView(screen);
    analytics->logUiClick(QStringLiteral("sidebar_nav"), screen, QStringLiteral("select"), screen);
    if (index == static_cast<int>(DesktopNavTab::dashboard)) requestSharedDashboardRemoteRefresh(_container);
}

void DesktopScaffold::pushExpenseAdd() {
    const ExpenseAddRoute route = desktopExpenseAddRoute(_container);
    _navigator.push(route.location, route.extra);
}

// Returns true when the key was used. Control or Meta must be held; other modifiers are not looked
// at.
bool DesktopScaffold::handleKeyPress(int key, Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    switch (key) {
        case Qt::Key_N: pushExpenseAdd(); return true;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        // The digit key codes are consecutive, so Key_3 less Key_1 gives index 2, the third tab.
        case Qt::Key_4: onTabSelected(key - Qt::Key_1); return true;
        case Qt::Key_R: _container.read(shellSyncControlProvider)->syncNow(); return true;
        case Qt::Key_F: _navigator.push(desktopSearchLocation(_container)); return true;
        case Qt::Key_Comma:
            // Unlike the digits, this does nothing while a page is pushed, yet the key still
            // counts as used.
            if (!_navigator.canPop()) onTabSelected(static_cast<int>(DesktopNavTab::more));
            return true;
        case Qt::Key_Q:
        case Qt::Key_W:
            // Sent before the close, so slots connected directly have run by the time the window
            // gets its close event.
            Q_EMIT quitRequested();
            window()->close();
            return true;
        default: return false;
    }
}

void DesktopScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool extended = width() >= kExtendedSidebarMinWidth;
    // The sidebar is touched only when the width crosses the limit, not on every step of a resize.
    if (extended != _sidebar->isExtended()) _sidebar->setExtended(extended);
    _dropOverlay->setGeometry(rect());
}

bool DesktopScaffold::isTopRoute() const { return !_navigator.canPop(); }

void DesktopScaffold::setDragging(bool dragging) {
    _dragging = dragging;
    _dropOverlay->setGeometry(rect());
    _dropOverlay->setVisible(dragging);
    // Siblings made later, such as the snack message, would otherwise lie above the overlay.
    if (dragging) _dropOverlay->raise();
}

void DesktopScaffold::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    // Qt sends the later leave and drop events only after the enter is accepted. The file type is
    // not checked until the drop, so the overlay shows for any URL.
    event->acceptProposedAction();
    if (isTopRoute()) setDragging(true);
}

void DesktopScaffold::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void DesktopScaffold::dropEvent(QDropEvent* event) {
    // Done before the checks, so the overlay goes away on every path out of this method.
    setDragging(false);
    if (!isTopRoute()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first file counts, even when several were dropped.
    const QString first = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    // A URL that is not a local file, such as a web link, gives an empty path and is ignored
    // without a message.
    if (first.isEmpty()) return;
    event->acceptProposedAction();
    if (!isDropImagePath(first)) {
        _snack->showMessage(
            tr3(QStringLiteral("이미지 파일만 분석할 수 있습니다"), QStringLiteral("画像ファイルのみ分析できます"),
                QStringLiteral("Only image files can be analysed")),
            4000);
        return;
    }
    if (ImageStorageService::isTooLarge(first)) {
        _snack->showMessage(ImageStorageService::tooLargeMessage(), 4000);
        return;
    }
    QVariantMap extra{{QStringLiteral("imagePath"), first}};
    // The ledger's entries join the image path only when there are some; on an equal key the
    // inserted value would win.
    if (auto ledger = desktopExpenseAddLedgerExtra(_container)) extra.insert(*ledger);
    _navigator.push(QStringLiteral("/expense/add"), extra);
}

}  // namespace quillet
