/*
 * Renders the main scaffold through a navigator and saves what it shows as PNG files under
 * screenshots/scaffold in the current directory. One test walks the tabs per language and theme
 * and checks how light the sidebar is; the other resizes the window and measures whether a named
 * widget reaches the end of its tab. Language and theme are set before a RoutedScaffold is built,
 * so its widgets come up with them, and events are processed before a grab so that pending layout
 * is done. The theme belongs to the application, so both tests end by applying the light one.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/shell/shell_providers.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "l10n/app_language.h"
#include "platform/prefs/preferences.h"
#include "support/scripted_session_view_models.h"
#include "theme/app_theme.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The routed main application with the scaffold at "/".
struct RoutedScaffold {
    // Puts the scaffold in as screen 0, which scaffold() then reads. The cast there gives null if
    // that screen is of another type.
    RoutedScaffold() { navigator.go(QStringLiteral("/")); }
    DesktopScaffold* scaffold() const { return qobject_cast<DesktopScaffold*>(navigator.screenAt(0)); }

    // The order of the members matters: the container's overrides need the folder's path, and the
    // navigator needs the container. They go in reverse, so the navigator is gone before the
    // container it refers to.
    QTemporaryDir preferencesFolder;
    ProviderContainer container{
        {desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>()),
         sharedPreferencesProvider.overrideWithValue(
             std::make_shared<Preferences>(preferencesFolder.filePath(QStringLiteral("preferences.json"))))}};
    DesktopNavigator navigator{container, DesktopScreenRegistry().factory()};
};

// Renders the scaffold with each tab in the three languages and both
// themes, so that a person can look at them under the build folder.
TEST(DesktopScaffoldScreenshotTest, RendersEveryTabInEachLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/scaffold"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const AppLanguage before = currentLanguage();
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        setCurrentLanguage(language);
        for (const bool dark : {false, true}) {
            AppTheme::apply(*qApp, dark);
            RoutedScaffold routed;
            DesktopNavigator& navigator = routed.navigator;
            navigator.resize(1280, 800);
            navigator.show();
            DesktopScaffold* scaffold = routed.scaffold();
            for (int tab = 0; tab < 6; ++tab) {
                scaffold->onTabSelected(tab);
                QApplication::processEvents();
                const QImage image = navigator.grab().toImage();
                const QString file = QStringLiteral("%1/tab%2_%3_%4.png")
                                         .arg(folder)
                                         .arg(tab)
                                         .arg(QString::fromLatin1(code), dark ? QStringLiteral("dark") : QStringLiteral("light"));
                ASSERT_TRUE(image.save(file)) << file.toStdString();
                // The sidebar takes the theme's surface colour.
                const QColor sidebar = image.pixelColor(4, image.height() / 2);
                // Lightness runs from 0 to 255 and 128 splits it: a sidebar at 30 gives true and
                // fits the dark theme, one at 245 gives false and fits the light one.
                EXPECT_EQ(sidebar.lightness() < 128, dark) << file.toStdString();
            }
        }
    }
    AppTheme::apply(*qApp, false);
    setCurrentLanguage(before);
}

// The expenses tab and the budget report at a large and a small window: the
// filter card and the report's scrolling area reach down to the bottom of
// the page instead of stopping at their size hints.
TEST(DesktopScaffoldScreenshotTest, TheExpensesTabAndTheBudgetReportFillTheWindowAtEachSize) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/scaffold"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Page {
        int tab;
        const char* name;
        const char* filling;  // the widget that must reach the page's bottom
        int bottomMargin;     // the page's own margin under it
    };
    // The filter panel may end 24 pixels above the bottom of its tab, while the report's scrolling
    // area has to reach it.
    const Page pages[] = {{2, "expenses", "expense_tab_filter_panel", 24}, {4, "budget_report", "budget_report_scroll", 0}};
    const QSize sizes[] = {{1440, 900}, {800, 600}};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scopedLanguage(language);
        for (const bool dark : {false, true}) {
            AppTheme::apply(*qApp, dark);
            RoutedScaffold routed;
            DesktopNavigator& navigator = routed.navigator;
            navigator.show();
            DesktopScaffold* scaffold = routed.scaffold();
            for (const QSize& size : sizes) {
                // The same window goes from large to small, so the layout must also shrink again,
                // not just fill a fresh window.
                navigator.resize(size);
                for (const Page& page : pages) {
                    scaffold->onTabSelected(page.tab);
                    QApplication::processEvents();
                    const QString file = QStringLiteral("%1/%2_%3x%4_%5_%6.png")
                                             .arg(folder, QString::fromLatin1(page.name))
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(QString::fromLatin1(code), dark ? QStringLiteral("dark") : QStringLiteral("light"));
                    ASSERT_TRUE(navigator.grab().toImage().save(file)) << file.toStdString();
                    QWidget* tab = scaffold->tabContent(page.tab);
                    auto* filling = tab->findChild<QWidget*>(QString::fromLatin1(page.filling));
                    // A hidden or missing widget would make the measurement below meaningless, so
                    // the test stops here instead.
                    ASSERT_TRUE(filling && filling->isVisible()) << file.toStdString();
                    // The lower edge is mapped into the tab's coordinates because the widget may
                    // sit several parents deep. One pixel of slack is allowed: in a tab 600 high
                    // with a margin of 24, the edge must lie at 575 or lower.
                    const int bottom = filling->mapTo(tab, QPoint(0, filling->height())).y();
                    EXPECT_GE(bottom, tab->height() - page.bottomMargin - 1) << file.toStdString();
                }
            }
        }
    }
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
