/*
 * Checks the settings pages through the widgets a user sees and clicks, and through what the
 * clicks leave behind. The route tests share a fixture with a window, a navigator, a provider
 * container, recorded analytics and a launcher that lists the pages it opened. Each of them calls
 * openWindow() first, then brings up a page and lets queued work finish before it reads results
 * that arrive later. The last two tests need no window: one compares the licence list with the
 * build file, the other checks the default of the image preview setting.
 */
#include "settings_pages_env.h"

#include "base/fire_and_forget.h"
#include "build_config.h"
#include "core/theme/theme_mode_provider.h"
#include "features/main/presentation/desktop/desktop_more_tab.h"
#include "features/settings/data/expense_image_preview_notifier.h"
#include "features/settings/presentation/desktop/desktop_app_info_screen.h"
#include "features/settings/presentation/desktop/desktop_display_settings_screen.h"
#include "features/settings/presentation/desktop/desktop_help_screen.h"
#include "features/settings/presentation/desktop/faq_item.h"
#include "features/settings/presentation/desktop/open_source_licenses_page.h"
#include "support/temp_dir.h"
#include "theme/app_colors.h"

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

namespace quillet::test {
namespace {

using SettingsPagesRouteTest = SettingsPagesTest;

TEST_F(SettingsPagesRouteTest, TheSettingsRouteShowsTheMainPageOnItsMoreTab) {
    openWindow();
    navigator().push(QStringLiteral("/help"));
    navigator().push(QStringLiteral("/settings"));
    // The wait ends once a single page is left, so neither the help page pushed before nor a page
    // for /settings itself may stay on the stack.
    ASSERT_TRUE(processEventsUntil([&] { return navigator().depth() == 1; }));
    settle();
    EXPECT_EQ(navigator().currentLocation(), QStringLiteral("/"));
    EXPECT_EQ(container->read(selectedTabIndexProvider), 5);
    auto* more = window->findChild<DesktopMoreTab*>();
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->isVisible());
}

TEST_F(SettingsPagesRouteTest, DarkModeAppliesAtOnceIsStoredAndLogged) {
    openWindow();
    // The window follows the theme notifier, as start-up wires it.
    QObject::connect(container->read(themeModeProvider).get(), &ThemeModeNotifier::modeChanged, window.get(),
                     [](ThemeMode mode) { AppTheme::apply(*qApp, AppTheme::isDark(mode)); });
    auto* screen = open<DesktopDisplaySettingsScreen>(QStringLiteral("/settings/display"));
    ASSERT_TRUE(screen);
    auto* dark = screen->findChild<QRadioButton*>(QStringLiteral("theme_mode_dark"));
    auto* system = screen->findChild<QRadioButton*>(QStringLiteral("theme_mode_system"));
    // Starting from the system choice and a light screen makes the click below a real change in
    // both the buttons and the colours.
    EXPECT_TRUE(system->isChecked());
    EXPECT_FALSE(AppColors::of(screen).isDark);

    // The click lands near the left edge because a radio button reacts on its indicator and label,
    // and the centre of a wide row can lie outside both.
    QTest::mouseClick(dark, Qt::LeftButton, {}, QPoint(10, dark->height() / 2));
    EXPECT_TRUE(AppColors::of(screen).isDark);  // at once, before any wait
    EXPECT_TRUE(dark->isChecked());
    EXPECT_FALSE(system->isChecked());
    settle();
    // A new Preferences object reads the file again, so this shows the choice reached the disk and
    // not just the notifier's memory.
    EXPECT_EQ(Preferences(preferencesPath()).getString(QStringLiteral("app_theme_mode")), QStringLiteral("dark"));
    const auto events = analytics.named(QStringLiteral("setting_changed"));
    // One click changes two radio buttons, system off and dark on, yet it must be logged as one
    // change.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["setting"], "theme_mode");
    EXPECT_EQ(events[0]["value"], "dark");
}

TEST_F(SettingsPagesRouteTest, HelpItemsOpenTheirAnswersInOrder) {
    openWindow();
    auto* screen = open<DesktopHelpScreen>(QStringLiteral("/help"));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->items().size(), 9u);
    EXPECT_EQ(screen->items()[0]->toggle()->text(), QStringLiteral("How do I scan a receipt?"));
    EXPECT_EQ(screen->items()[8]->toggle()->text(), QStringLiteral("How do I set dark mode?"));
    // The lookup starts at the item, not the screen, so it can't return the answer label of
    // another question.
    auto* answer = screen->items()[1]->findChild<QLabel*>(QStringLiteral("faq_answer"));
    EXPECT_FALSE(answer->isVisible());
    QTest::mouseClick(screen->items()[1]->toggle(), Qt::LeftButton);
    EXPECT_TRUE(answer->isVisible());
    EXPECT_TRUE(answer->text().startsWith(QStringLiteral("Go to More tab and tap \"Budget Management\"")));
    QTest::mouseClick(screen->items()[1]->toggle(), Qt::LeftButton);
    EXPECT_FALSE(answer->isVisible());
}

TEST_F(SettingsPagesRouteTest, AppInfoReadsItsVersionOnceAndOpensItsPages) {
    openWindow();
    // The screen is built here instead of through open(), so that the dashes can be checked before
    // it is pushed and the event loop has run.
    auto* screen = new DesktopAppInfoScreen(*container);
    auto* version = screen->findChild<QLabel*>(QStringLiteral("app_info_version"));
    auto* buildNumber = screen->findChild<QLabel*>(QStringLiteral("app_info_build"));
    EXPECT_EQ(version->text(), QStringLiteral("-"));  // not read yet
    EXPECT_EQ(buildNumber->text(), QStringLiteral("-"));
    // The result of the push is dropped because the test goes on while the screen is still open.
    fireAndForget(navigator().pushScreenForResult(screen, QStringLiteral("/app-info"), PageKind::right));
    settle();
    EXPECT_EQ(version->text(), QString::fromUtf8(build::kAppVersion));
    EXPECT_EQ(buildNumber->text(), QString::fromUtf8(build::kBuildNumber));

    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("app_info_privacy")), Qt::LeftButton);
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched[0], QUrl(QString::fromUtf8(build::kWebHost) + QStringLiteral("/privacy.html")));
    launcher->opensPages = false;  // a system that cannot open it: nothing happens
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("app_info_privacy")), Qt::LeftButton);
    // The count stays at 1 from the first click, and the screen must still work afterwards, as the
    // licences button on it is clicked next.
    EXPECT_EQ(launcher->launched.size(), 1);

    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("app_info_licenses")), Qt::LeftButton);
    OpenSourceLicensesPage* licenses = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The cast gives null while some other screen is on top, so the loop waits until the
        // licences page has arrived.
        licenses = dynamic_cast<OpenSourceLicensesPage*>(navigator().topScreen());
        return licenses != nullptr;
    }));
    EXPECT_EQ(licenses->findChild<QLabel*>(QStringLiteral("licenses_app_version"))->text(), QString::fromUtf8(build::kAppVersion));
    EXPECT_EQ(licenses->findChildren<QFrame*>(QStringLiteral("license_row")).size(),
              qsizetype(OpenSourceLicensesPage::linkedLibraries().size()));
}

// Every library the top build file looks up has its licence on the page
// (the build-only ones aside: tests, benches and the package lookup itself).
TEST(OpenSourceLicensesTest, EveryLibraryTheBuildLooksUpIsListed) {
    // The path is joined to the source folder at compile time, so the test finds the build file
    // whatever folder it is run from.
    QFile cmake(QStringLiteral(QUILLET_TEST_SOURCE_DIR "/../CMakeLists.txt"));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(cmake.readAll());
    // Group 1 holds a find_package name and group 2 a pkg_check_modules one: "find_package(Foo
    // REQUIRED)" gives Foo. With the multiline option ^ matches at each line start, so a lookup
    // behind a # is not counted. \w+ stops at a hyphen or dot, so "foo-bar" is compared as foo.
    static const QRegularExpression lookup(
        QStringLiteral(R"(^\s*(?:find_package\((\w+)|pkg_check_modules\(\w+ REQUIRED IMPORTED_TARGET (\w+)))"),
        QRegularExpression::MultilineOption);
    const QStringList buildOnly{QStringLiteral("GTest"), QStringLiteral("benchmark"), QStringLiteral("PkgConfig")};
    QStringList listed;
    for (const LinkedLibrary& library : OpenSourceLicensesPage::linkedLibraries()) listed << library.buildName;
    int found = 0;
    for (auto it = lookup.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // A match fills one of the two groups and leaves the other empty.
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        if (buildOnly.contains(name)) continue;
        ++found;
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
    }
    // Without this lower bound the test would pass with nothing checked if the pattern stopped
    // matching the build file.
    EXPECT_GE(found, 8);
}

TEST(ExpenseImagePreviewTest, OnUnlessTheStoreSaysOff) {
    TempDir folder;
    struct Case {
        const char* name;
        // Empty means that no value is written, which is a different case from a stored false.
        std::optional<bool> stored;
        bool withStore;
        bool expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, true, true},
        {"stored on", true, true, true},
        {"stored off", false, true, false},
        {"no preferences store", std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is part of the file name, so a value stored by one case is not read by the
        // next.
        auto preferences = std::make_shared<Preferences>(folder.file(QString::fromLatin1(c.name) + QStringLiteral(".json")));
        if (c.stored) preferences->setBool(ExpenseImagePreviewNotifier::kPreferenceKey, *c.stored);
        std::vector<Override> overrides;
        // In the last case the preferences object exists but the container is not given it, and
        // the preview must still be on.
        if (c.withStore) overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        ProviderContainer container(std::move(overrides));
        EXPECT_EQ(container.read(expenseImagePreviewProvider)->enabled(), c.expected);
    }
}

}  // namespace
}  // namespace quillet::test
