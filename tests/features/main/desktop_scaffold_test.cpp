#include "features/shared_ledger/presentation/desktop/shared_expense_entry_route_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "base/json.h"
#include "core/shell/shell_analytics.h"
#include "core/shell/shell_providers.h"
#include "core/shell/shell_sync_control.h"
#include "features/announcement/domain/announcement_providers.h"
#include "features/main/presentation/desktop/desktop_more_tab.h"
#include "features/main/presentation/desktop/desktop_nav_button.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "features/main/presentation/desktop/desktop_sidebar.h"
#include "features/main/presentation/desktop_tab_refresh.h"
#include "features/receipt/data/image_storage_service.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "services/usage/app_config_service.h"
#include "support/ready_shared_access.h"
#include "support/scripted_session_view_models.h"
#include "widgets/new_badge_dot.h"
#include "widgets/snack_message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QVariantAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Writes the calls into one list, so a test can compare the order between screen views and clicks
// as well as their content. The fourth argument of logUiClick is left out of the entry.
class RecordingAnalytics : public ShellAnalytics {
public:
    void logScreenView(const QString& name) override { events << QStringLiteral("screen:") + name; }
    void logUiClick(const QString& element, const QString& feature, const QString& action, const QString&) override {
        events << QStringLiteral("click:%1:%2:%3").arg(element, feature, action);
    }
    void logMoreMenuTapped(const QString& item) override { events << QStringLiteral("more:") + item; }
    QStringList events;
};

// Counts the requests and emits nothing, so the interface sees no run begin or end. SteppedSync
// below is the one that goes through a whole run.
class CountingSync : public ShellSyncControl {
public:
    void syncNow() override { ++runs; }
    int runs = 0;
};

// The window of the routed main application, as the main window hosts it.
struct Shell {
    // The harness adds its own overrides after the caller's. With a sync control passed in, the
    // provider gets that one, and the CountingSync in `sync` stays at 0 runs.
    explicit Shell(std::vector<Override> overrides = {}, std::shared_ptr<ShellSyncControl> syncControl = nullptr)
        : analytics(std::make_shared<RecordingAnalytics>()), sync(std::make_shared<CountingSync>()) {
        overrides.push_back(shellAnalyticsProvider.overrideWithValue(analytics));
        overrides.push_back(shellSyncControlProvider.overrideWithValue(
            syncControl ? syncControl : std::static_pointer_cast<ShellSyncControl>(sync)));
        overrides.push_back(desktopSessionViewModelProvider.overrideWithValue(session));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(
            std::make_shared<Preferences>(preferencesFolder.filePath(QStringLiteral("preferences.json")))));
        container = std::make_unique<ProviderContainer>(overrides);
        window = std::make_unique<QWidget>();
        // The container has to exist first, because the navigator takes a reference to it; the
        // scaffold can be looked up only after go("/").
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, window.get());
        navigator->go(QStringLiteral("/"));
        window->resize(1280, 800);
        // The window is given no layout here, so the navigator has to be sized by itself. 1280 is
        // above the 1200 pixels at which the sidebar extends, so tests start with the extended
        // one.
        navigator->resize(1280, 800);
        window->show();
        // The field lives on tab 0, but tests go on sending keys straight to it after another tab
        // or page has come up.
        field = new QLineEdit(scaffold()->tabContent(0));
        field->setObjectName(QStringLiteral("some_text_field"));
        field->show();
        field->setFocus();
        QApplication::processEvents();
    }
    DesktopScaffold* scaffold() const { return qobject_cast<DesktopScaffold*>(navigator->screenAt(0)); }
    QString top() const { return navigator->topScreen()->objectName(); }
    void settle() const {
        // Objects given to deleteLater() are not reliably destroyed by processEvents() alone, so
        // their deletion events are sent explicitly, for every receiver, before the rest of the
        // queue is processed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Declared first so that it is in place before the container and the widgets are built, and
    // goes after them.
    FakeClock clock;
    QTemporaryDir preferencesFolder;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<CountingSync> sync;
    std::shared_ptr<test::ScriptedSessionViewModel> session = std::make_shared<test::ScriptedSessionViewModel>();
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container so that it is destroyed before it: the widgets go while the
    // providers they read are still there. The two raw pointers below are not deleted by Shell.
    std::unique_ptr<QWidget> window;
    DesktopNavigator* navigator;
    QLineEdit* field;
};

// One shell goes through the whole sequence, so each check depends on the tab and the pages left
// by the keys before it. Number keys count from 1 and tab indexes from 0: Ctrl+3 selects index 2
// and Ctrl+1 index 0.
TEST(DesktopScaffoldTest, ShortcutsActWhileATextFieldHasTheFocus) {
    Shell shell;
    // The field holds the window's focus (an offscreen window need not become
    // the active one, so the application's focus widget is not asked).
    ASSERT_EQ(shell.window->focusWidget(), shell.field);

    QTest::keyClick(shell.field, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(shell.container->read(selectedTabIndexProvider), 2);
    EXPECT_TRUE(shell.field->text().isEmpty());  // the key never reached the field

    QTest::keyClick(shell.field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shell.navigator->topRoute()->pattern, QStringLiteral("/expense/add"));
    // The side panel around the entry screen.
    EXPECT_EQ(shell.top(), QStringLiteral("desktop_expense_overlay"));
    EXPECT_TRUE(shell.navigator->topScreen()->findChild<DesktopExpenseEntryScreen*>());

    // Tab selection closes the page opened over the scaffold.
    QTest::keyClick(shell.field, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(shell.navigator->depth(), 1);
    EXPECT_EQ(shell.container->read(selectedTabIndexProvider), 0);

    // Sent with Meta, although the button's tooltip names Ctrl+R, so this covers the second
    // modifier of the shortcut.
    QTest::keyClick(shell.field, Qt::Key_R, Qt::MetaModifier);
    EXPECT_EQ(shell.sync->runs, 1);

    QTest::keyClick(shell.field, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shell.navigator->currentLocation(), QStringLiteral("/expense/search?types=all"));

    // Ctrl+comma with a page open is swallowed; with none it opens More.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell.field, Qt::Key_Comma,
                    Qt::ControlModifier);
    EXPECT_EQ(shell.container->read(selectedTabIndexProvider), 0);
    // The search page has to go first, since the shortcut for More acts only when no page lies
    // over the scaffold.
    shell.navigator->pop();
    shell.settle();
    QTest::keyClick(shell.field, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(shell.container->read(selectedTabIndexProvider), 5);

    // Plain keys reach the field; there is no shortcut for tab 5 by number.
    QTest::keyClick(shell.field, Qt::Key_5, Qt::ControlModifier);
    // Were the numbers to go on as for the first tabs, Ctrl+5 would have moved the index to 4.
    EXPECT_EQ(shell.container->read(selectedTabIndexProvider), 5);
    // The same keys N and 1 that act with Ctrl above must arrive as text without it.
    QTest::keyClicks(shell.field, QStringLiteral("n1"));
    EXPECT_EQ(shell.field->text(), QStringLiteral("n1"));

    // Comes last because it closes the window.
    QTest::keyClick(shell.field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(shell.window->isVisible());
}

// The same two keys are pressed in two shells that differ in the access to the ledger. With access
// to group g1 the entry page opens with that id as its argument; without an access override the
// page still opens at the shared location, but with no arguments.
TEST(DesktopScaffoldTest, NewExpenseOnTheSharedHistoryTabFollowsTheLedgerAccess) {
    Shell ready({effectiveLedgerScopeProvider.overrideWithValue(LedgerScope::shared),
                 sharedLedgerAccessProvider.overrideWithValue(test::readyAccess({QStringLiteral("g1")}))});
    QApplication::processEvents();
    QTest::keyClick(ready.field, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(ready.field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(ready.top(), QStringLiteral("SharedExpenseEntryRouteScreen"));
    EXPECT_EQ(static_cast<SharedExpenseEntryRouteScreen*>(ready.navigator->topScreen())->arguments().value(QStringLiteral("sharedGroupId")),
              QStringLiteral("g1"));

    Shell waiting({effectiveLedgerScopeProvider.overrideWithValue(LedgerScope::shared)});
    QTest::keyClick(waiting.field, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(waiting.field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(waiting.navigator->currentLocation(), QStringLiteral("/shared/expense/add"));
    EXPECT_TRUE(static_cast<SharedExpenseEntryRouteScreen*>(waiting.navigator->topScreen())->arguments().isEmpty());
}

// Plays a drag from outside by sending the enter event and then the drop. The enter event can't be
// left out: QApplication hands a drop to the widget that accepted the drag. Both are delivered
// before sendEvent returns, so the mime data can live on the stack.
void dropFiles(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The test never creates these files, so what it checks rests on their names: a PDF is turned away
// with a snack, the upper-case ending of a.PNG passes for an image, and of two images the first in
// the list is taken.
TEST(DesktopScaffoldTest, DroppedFilesOpenTheEntryForTheFirstImageOnly) {
    Shell shell;
    dropFiles(shell.scaffold(), {QStringLiteral("/tmp/statement.pdf")});
    auto* snack = shell.scaffold()->findChild<QLabel*>(QStringLiteral("snack_message"));
    ASSERT_TRUE(snack);
    EXPECT_TRUE(snack->isVisible());
    EXPECT_EQ(snack->text(), QStringLiteral("Only image files can be analysed"));
    EXPECT_EQ(shell.navigator->depth(), 1);
    // The snack's time runs on the fake clock, so moving it by 4000 hides the message without a
    // real wait.
    shell.clock.advance(4000);
    EXPECT_FALSE(snack->isVisible());

    dropFiles(shell.scaffold(), {QStringLiteral("/tmp/a.PNG"), QStringLiteral("/tmp/b.jpg")});
    ASSERT_EQ(shell.navigator->depth(), 2);
    auto* entry = qobject_cast<DesktopExpenseEntryScreen*>(shell.navigator->topScreen());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->arguments().imagePath, QStringLiteral("/tmp/a.PNG"));
    EXPECT_EQ(shell.navigator->topRoute()->kind, PageKind::bottom);

    // With an entry page open, a drop does nothing.
    dropFiles(shell.scaffold(), {QStringLiteral("/tmp/c.jpg")});
    // The depth stays at 2, the scaffold and the entry opened by the earlier drop, and the overlay
    // shown for a drag must not be left behind.
    EXPECT_EQ(shell.navigator->depth(), 2);
    EXPECT_FALSE(shell.scaffold()->findChild<QWidget*>(QStringLiteral("receipt_drop_overlay"))->isVisible());
}

// The file is refused by its length: it is never read, so the entry page
// never opens to encode it.
TEST(DesktopScaffoldTest, ADroppedImageOverTheReceiptCapIsRefusedBeforeItIsRead) {
    Shell shell;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length to one byte over the limit without writing any image data, which is enough
    // because the length alone decides.
    ASSERT_TRUE(file.resize(ImageStorageService::kMaxImageBytes + 1));
    file.close();
    dropFiles(shell.scaffold(), {path});
    auto* snack = shell.scaffold()->findChild<QLabel*>(QStringLiteral("snack_message"));
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), QStringLiteral("이미지 크기가 10MB를 초과합니다"));
    EXPECT_EQ(shell.navigator->depth(), 1);
}

// 1199 and 1200 lie on either side of the limit. Starting from 1280, the four widths make the
// sidebar collapse, extend, collapse and extend again, so both directions are tried on the same
// widgets.
TEST(DesktopScaffoldTest, SidebarExtendsFrom1200PixelsOn) {
    Shell shell;
    struct Case { int width; bool extended; };
    for (const Case c : {Case{1199, false}, Case{1200, true}, Case{900, false}, Case{1600, true}}) {
        shell.navigator->resize(c.width, 800);
        QApplication::processEvents();
        EXPECT_EQ(shell.scaffold()->sidebar()->isExtended(), c.extended) << c.width;
        EXPECT_EQ(shell.scaffold()->findChild<QWidget*>(QStringLiteral("desktop_logo_name"))->isVisible(), c.extended);
        EXPECT_EQ(shell.scaffold()->sidebar()->width(),
                  c.extended ? DesktopSidebar::kExtendedWidth : DesktopSidebar::kCollapsedWidth);
    }
}

// A tab on screen is refreshed at each change, so three changes give three entries for the
// dashboard. The expense tab misses the same three changes while hidden and catches up with a
// single refresh once selected.
TEST(DesktopScaffoldTest, DataChangeRefreshesTheVisibleTabAtOnceAndOthersWhenSelected) {
    Shell shell;
    QList<int> refreshed;
    // The hooks record the index of the tab they belong to, so the list shows which tab was
    // refreshed and in what order.
    auto hooks = shell.container->read(desktopTabRefreshHooksProvider);
    hooks->add(DesktopNavTab::dashboard, [&](ProviderContainer&) { refreshed << 0; });
    hooks->add(DesktopNavTab::expense, [&](ProviderContainer&) { refreshed << 2; });

    notifyExpenseDataChanged(*shell.container);  // the dashboard is on screen
    EXPECT_EQ(refreshed, QList<int>{0});
    notifyExpenseDataChanged(*shell.container);
    notifyExpenseDataChanged(*shell.container);
    // The outer parentheses keep the macro from splitting the list at its commas; the list with
    // one element above needs none.
    EXPECT_EQ(refreshed, (QList<int>{0, 0, 0}));

    shell.scaffold()->onTabSelected(2);  // stale: refreshed once on selection
    EXPECT_EQ(refreshed, (QList<int>{0, 0, 0, 2}));
    // The dashboard took in the last change while it was visible, so going back to it adds
    // nothing.
    shell.scaffold()->onTabSelected(0);  // already current
    EXPECT_EQ(refreshed, (QList<int>{0, 0, 0, 2}));
}

// Selecting the tab that is already current works as a way back: the help page closes, but no
// screen view or click is reported and the shared dashboard's refresh tick stays at 0.
TEST(DesktopScaffoldTest, SelectingTheCurrentTabClosesPagesButLogsNothing) {
    Shell shell;
    shell.navigator->push(QStringLiteral("/help"));
    shell.scaffold()->onTabSelected(0);
    EXPECT_EQ(shell.navigator->depth(), 1);
    EXPECT_TRUE(shell.analytics->events.isEmpty());
    EXPECT_EQ(shell.container->read(sharedDashboardRefreshTickProvider), 0);

    // A real change of tab reports the screen first and the click second. Leaving for tab 4 and
    // coming back to 0 makes four entries.
    shell.scaffold()->onTabSelected(4);
    shell.scaffold()->onTabSelected(0);
    EXPECT_EQ(shell.analytics->events,
              (QStringList{QStringLiteral("screen:tab_budget_report"), QStringLiteral("click:sidebar_nav:tab_budget_report:select"),
                           QStringLiteral("screen:tab_dashboard"), QStringLiteral("click:sidebar_nav:tab_dashboard:select")}));
    // One tick after two selections: the change to the dashboard raises it, the change to the
    // budget report does not.
    EXPECT_EQ(shell.container->read(sharedDashboardRefreshTickProvider), 1);
}

// A tab that was left is hidden, not rebuilt: tabContent(1) must return the same widget after
// another tab has been selected, so what the user had there is kept.
TEST(DesktopScaffoldTest, TabsAreKeptAliveAndTooltipsShowShortcuts) {
    Shell shell;
    QWidget* calendar = shell.scaffold()->tabContent(1);
    shell.scaffold()->onTabSelected(1);
    EXPECT_TRUE(calendar->isVisible());
    shell.scaffold()->onTabSelected(3);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(shell.scaffold()->tabContent(1), calendar);
    EXPECT_TRUE(shell.scaffold()->findChild<QWidget*>(QStringLiteral("desktop_nav_3_selected")));
    EXPECT_TRUE(shell.scaffold()->findChild<QWidget*>(QStringLiteral("desktop_nav_0"))->toolTip().endsWith(QStringLiteral("Ctrl+1")));
    EXPECT_EQ(shell.scaffold()->findChild<QWidget*>(QStringLiteral("desktop_expense_add_button"))->toolTip(),
              QStringLiteral("Add expense · Ctrl+N"));
    // CountingSync doesn't override the time of the last sync, so the tooltip's second line says
    // there has been none.
    EXPECT_EQ(shell.scaffold()->findChild<QWidget*>(QStringLiteral("desktop_sync_button"))->toolTip(),
              QStringLiteral("Sync · Ctrl+R\nNot synced yet"));
}

// A sync control that runs when told and remembers when it ended.
class SteppedSync : public ShellSyncControl {
public:
    void syncNow() override { set(true); }
    bool isSyncing() const override { return syncing; }
    std::optional<QDateTime> lastSyncAt() const override { return last; }
    QString describeSyncTime(const QDateTime& time) const override { return time.toString(QStringLiteral("HH:mm")); }
    std::optional<QString> lastFailure() const override { return failure; }
    // The time and the failure are stored before the signal goes out, because a listener to
    // syncingChanged(false) may read them at once to build its tooltip. The failed row is
    // announced last, when the run already counts as ended. Without a second argument an earlier
    // failure is cleared.
    void finish(const QDateTime& at, std::optional<QString> failed = std::nullopt) {
        last = at;
        failure = failed;
        set(false);
        if (failed) Q_EMIT rowsFailed(*failed);
    }
    bool syncing = false;
    std::optional<QDateTime> last;
    std::optional<QString> failure;

private:
    // The flag changes before the signal, so a slot that asks isSyncing() gets the new state.
    void set(bool on) {
        syncing = on;
        Q_EMIT syncingChanged(on);
    }
};

TEST(DesktopScaffoldTest, TheSyncButtonTurnsWhileARunIsUnderWayAndTellsTheLastSync) {
    auto sync = std::make_shared<SteppedSync>();
    Shell shell({}, sync);
    auto* button = shell.scaffold()->findChild<QPushButton*>(QStringLiteral("desktop_sync_button"));
    auto* spin = shell.scaffold()->findChild<QVariantAnimation*>(QStringLiteral("desktop_sync_spin"));
    ASSERT_TRUE(button && spin);
    EXPECT_EQ(spin->state(), QAbstractAnimation::Stopped);
    // The click reaches syncNow() and its signal directly, so the animation is already running in
    // the next line without any events being processed.
    button->click();
    EXPECT_EQ(spin->state(), QAbstractAnimation::Running);
    EXPECT_EQ(button->text(), QStringLiteral("Syncing..."));
    EXPECT_FALSE(button->isEnabled());
    sync->finish(QDateTime(QDate(2025, 3, 10), QTime(8, 5)));
    EXPECT_EQ(spin->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Sync · Ctrl+R\nLast sync: 08:05"));
    EXPECT_TRUE(button->isEnabled());

    // A run that left a row behind says so in the tooltip and in a snack.
    button->click();
    const QString failure = QStringLiteral("A row failed to sync: incomes");
    sync->finish(QDateTime(QDate(2025, 3, 10), QTime(8, 30)), failure);
    // A failed run still moves the time of the last sync to 08:30; the failure is added below it
    // as a third line.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Sync · Ctrl+R\nLast sync: 08:30\n") + failure);
    // The search is limited to the window's direct children, so a snack of the same name deeper
    // down, as under the scaffold in the drop tests, can't be found in its place.
    auto* snack = shell.window->findChild<SnackMessage*>(QStringLiteral("snack_message"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(snack);
    EXPECT_TRUE(snack->isVisible());
    EXPECT_EQ(snack->text(), failure);
    // The next clean run takes the line away.
    button->click();
    sync->finish(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Sync · Ctrl+R\nLast sync: 09:00"));
}

TEST(DesktopScaffoldTest, OnlyTheSelectedTabLooksSelectedAndEscapeClosesTheTopPage) {
    Shell shell;
    auto* calendarTab = shell.scaffold()->findChild<QAbstractButton*>(QStringLiteral("desktop_nav_1"));
    ASSERT_TRUE(calendarTab);
    calendarTab->click();
    // A click selects without leaving the keyboard focus (and its ring) on the tab.
    EXPECT_FALSE(calendarTab->hasFocus());
    // Such a button can be reached with the Tab key but doesn't take the focus when clicked.
    EXPECT_EQ(calendarTab->focusPolicy(), Qt::TabFocus);

    // Escape that no field takes closes the side panel, then the routed page.
    shell.navigator->push(QStringLiteral("/help"));
    const int depth = shell.navigator->depth();
    // The key goes to the field on the tab beneath the page. The field doesn't use Escape, so the
    // key is left for the navigation: the depth falls from 2 to 1, and a second Escape leaves the
    // scaffold in place.
    QTest::keyClick(shell.field, Qt::Key_Escape);
    shell.settle();
    EXPECT_EQ(shell.navigator->depth(), depth - 1);
    QTest::keyClick(shell.field, Qt::Key_Escape);  // nothing left to close
    shell.settle();
    EXPECT_EQ(shell.navigator->depth(), depth - 1);
}

// When the widget with the focus is hidden, Qt moves the focus to the next one in the tab order,
// which could be a button of the sidebar. The test closes a side panel and a routed page with
// Escape and looks for that.
TEST(DesktopScaffoldTest, AClosedPanelLeavesNoFocusOnASidebarTab) {
    Shell shell;
    // hasFocus() compares with the application's focus widget, which exists only in an active
    // window; without activation the checks at the end would hold whatever happened.
    QApplication::setActiveWindow(shell.window.get());
    QApplication::processEvents();
    const QList<DesktopNavButton*> tabs = shell.scaffold()->findChildren<DesktopNavButton*>();
    // Also makes sure that the loop at the end has buttons to look at.
    ASSERT_EQ(tabs.size(), 6);
    for (const QString& location : {QStringLiteral("/expense/add"), QStringLiteral("/help")}) {
        SCOPED_TRACE(location.toStdString());
        shell.navigator->push(location);
        shell.settle();
        QWidget* page = shell.navigator->topScreen();
        page->setFocus();
        // Pages with a text field get the focus there, as a user typing would have it; the others
        // keep it on the page itself.
        if (QWidget* field = page->findChild<QLineEdit*>()) field->setFocus();
        ASSERT_TRUE(page->isAncestorOf(shell.window->focusWidget()) || page == shell.window->focusWidget());
        QTest::keyClick(shell.window->focusWidget(), Qt::Key_Escape);
        shell.settle();
        ASSERT_EQ(shell.navigator->depth(), 1);
        for (DesktopNavButton* tab : tabs) EXPECT_FALSE(tab->hasFocus()) << tab->objectName().toStdString();
    }
}

// The first event carries a syllable still being composed, which a line edit shows but doesn't
// count as its text. The commit replaces it, so the final text holds the committed words and no
// leftover of the composition.
TEST(DesktopScaffoldTest, KoreanAndJapaneseInputReachTheTextFields) {
    Shell shell;
    EXPECT_TRUE(shell.field->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent composing(QStringLiteral("ㅎ"), {});
    QApplication::sendEvent(shell.field, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("한글 日本語"));
    QApplication::sendEvent(shell.field, &commit);
    EXPECT_EQ(shell.field->text(), QStringLiteral("한글 日本語"));
}

TEST(DesktopMoreTabTest, ItemsOpenTheirPagesAfterReportingTheTap) {
    Shell shell;
    auto* more = qobject_cast<DesktopMoreTab*>(shell.scaffold()->tabContent(5));
    ASSERT_TRUE(more);
    shell.scaffold()->onTabSelected(5);
    QApplication::processEvents();
    auto* data = more->findChild<QAbstractButton*>(QStringLiteral("more_menu_data"));
    ASSERT_TRUE(data);
    // Selecting the More tab has logged events of its own; without them the list shows exactly
    // what the tap reports.
    shell.analytics->events.clear();
    data->click();
    EXPECT_EQ(shell.analytics->events, QStringList{QStringLiteral("more:data")});
    EXPECT_EQ(shell.top(), QStringLiteral("DesktopDataManagementScreen"));
    // Back on the More tab, the footer link is tried; its location carries the place it was opened
    // from in the query.
    shell.navigator->pop();
    more->findChild<QAbstractButton*>(QStringLiteral("more_footer_feedback"))->click();
    EXPECT_EQ(shell.navigator->currentLocation(), QStringLiteral("/feedback?source=more_tab"));
    EXPECT_FALSE(more->findChild<QWidget*>(QStringLiteral("more_menu_ai_usage")));
}

// The flag is switched on and then off while one More tab stays open, so the item has to appear
// and vanish without the tab being rebuilt by the test.
TEST(DesktopMoreTabTest, TheAiUsageItemFollowsTheLiveRateLimitFlag) {
    Shell shell;
    auto* more = qobject_cast<DesktopMoreTab*>(shell.scaffold()->tabContent(5));
    ASSERT_TRUE(more);
    shell.scaffold()->onTabSelected(5);
    // Looked up anew at each call, since a pointer kept from an earlier look would dangle once the
    // item is removed.
    const auto aiUsage = [&] { return more->findChild<QWidget*>(QStringLiteral("more_menu_ai_usage")); };
    EXPECT_FALSE(aiUsage());

    QTemporaryDir folder;
    auto prefs = std::make_shared<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
    AppConfigService& config = AppConfigService::instance();
    config.setPreferences(prefs);
    for (const bool enabled : {true, false}) {
        prefs->setBool(AppConfigService::kRateLimitEnabledKey, enabled);
        config.initFromCache();  // as the backend's answer would change it
        // An item waiting for deferred deletion would still be found, so the deletion has to run
        // before the check.
        shell.settle();
        EXPECT_EQ(aiUsage() != nullptr, enabled);
    }
    // The service is one instance for the whole process, so the scratch preferences are taken out
    // again before their folder goes.
    config.setPreferences(nullptr);
}

TEST(DesktopMoreTabTest, TheNoticesDotFollowsTheBadgeWhileTheTabShows) {
    // The post is dated 60 seconds after the clock's present time, which stands still here, so it
    // is newer than any moment of the test. The id stays the same, so a second call gives the post
    // that the badge was shown for.
    const auto newPost = [] {
        const QString published = Clock::current().now().addSecs(60).toUTC().toString(Qt::ISODateWithMs);
        return AppContentPost::fromJson(Json{{"id", "p1"}, {"slug", "spring"}, {"published_at", toStd(published)}});
    };
    // The override calls newPost through a reference; newPost is declared before the shell and
    // therefore outlives it.
    Shell shell({announcementBadgePreviewProvider.overrideWith([&](Ref&) -> QCoro::Task<QList<AppContentPost>> {
        QList<AppContentPost> posts{newPost()};
        co_return posts;
    })});
    auto* more = qobject_cast<DesktopMoreTab*>(shell.scaffold()->tabContent(5));
    ASSERT_TRUE(more);
    shell.scaffold()->onTabSelected(5);
    // A missing tile counts as no dot.
    const auto dotShown = [&] {
        QWidget* tile = more->findChild<QWidget*>(QStringLiteral("more_menu_announcements"));
        return tile && tile->findChild<NewBadgeDot*>() != nullptr;
    };
    shell.settle();
    EXPECT_TRUE(dotShown());

    shell.container->read(announcementSeenStoreProvider)->markDetailSeen(newPost());
    // The badge is a computed value, so it is dropped here and worked out again with the post now
    // marked as seen.
    shell.container->invalidate(announcementMenuBadgeProvider);
    shell.settle();
    EXPECT_FALSE(dotShown());
}

// The location is taken by value because the coroutine goes on after the caller's string is gone.
// The result is written only when the page closes, so the variable behind the pointer must live
// until then.
QCoro::Task<> awaitPage(DesktopNavigator* navigator, QString location, std::optional<QVariant>* result) {
    *result = co_await navigator->pushForResult(location);
}

TEST(NavigatorTest, PushForResultGuardAndPageScopes) {
    Shell shell;
    std::optional<QVariant> result;
    auto task = awaitPage(shell.navigator, QStringLiteral("/help"), &result);
    EXPECT_FALSE(result);
    bool allow = false;
    // While the guard returns false, maybePop refuses, returns false and leaves the page open.
    // Once it returns true, the page closes and 42 travels to the waiting coroutine.
    shell.navigator->setPopGuard(shell.navigator->topScreen(), [&] { return allow; });
    EXPECT_FALSE(shell.navigator->maybePop(42));
    allow = true;
    EXPECT_TRUE(shell.navigator->maybePop(42));
    shell.settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toInt(), 42);

    // Each income page gets a scope of its own.
    StateProvider<int> pageState{0, QStringLiteral("pageState")};
    shell.navigator->setPageScopeOverrides([&](const RoutePage&) { return std::vector<Override>{pageState.overrideWith([](Ref&) { return 0; })}; });
    shell.navigator->push(QStringLiteral("/income/add"));
    shell.navigator->push(QStringLiteral("/income/add"), QVariantMap{{QStringLiteral("sharedGroupId"), QStringLiteral("g1")}});
    // Index 0 is the scaffold, so the two income pages are at 1 and 2. They share a path, yet a 7
    // written in the first scope must leave the second at its own 0.
    ProviderContainer& first = shell.navigator->containerAt(1);
    ProviderContainer& second = shell.navigator->containerAt(2);
    EXPECT_NE(&first, &second);
    first.setState(pageState, 7);
    EXPECT_EQ(second.read(pageState), 0);

    // The not-found page leads home.
    shell.navigator->push(QStringLiteral("/expense/abc"));
    EXPECT_EQ(shell.top(), QStringLiteral("ExpenseLoadErrorPage"));
    shell.navigator->push(QStringLiteral("/no/such/page"));
    auto* home = shell.navigator->topScreen()->findChild<QAbstractButton*>(QStringLiteral("route_not_found_home"));
    ASSERT_TRUE(home);
    // Closes the not-found page together with the three pages still open beneath it, down to the
    // scaffold.
    home->click();
    shell.settle();
    EXPECT_EQ(shell.navigator->depth(), 1);
    EXPECT_EQ(shell.top(), QStringLiteral("desktopScaffold"));
}

}  // namespace
}  // namespace quillet
