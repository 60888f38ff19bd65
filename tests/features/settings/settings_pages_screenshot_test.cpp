/*
 * Walks through the settings pages, saves a picture of each and checks the language of the visible
 * text. Each language gets a window and a container of its own, opened after the language is set
 * and torn down before the next one. Within a language every page is pushed, pictured and popped
 * again, so each starts from the root. The dark picture comes last, from one more window whose
 * theme follows the user's choice.
 */
#include "settings_pages_env.h"

#include "core/theme/theme_mode_provider.h"
#include "features/debug/presentation/desktop/desktop_debug_menu_screen.h"
#include "features/settings/presentation/desktop/desktop_app_info_screen.h"
#include "features/settings/presentation/desktop/desktop_currency_settings_screen.h"
#include "features/settings/presentation/desktop/desktop_display_settings_screen.h"
#include "features/settings/presentation/desktop/desktop_help_screen.h"
#include "features/settings/presentation/desktop/faq_item.h"
#include "features/settings/presentation/desktop/open_source_licenses_page.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"

#include <QDir>
#include <QRadioButton>

namespace quillet::test {
namespace {

using SettingsPagesScreenshotTest = SettingsPagesTest;

// Every page in the three languages (the developer page in Korean only), the
// display page also dark, under the build folder for a person to look at; no
// Korean outside the Korean pages.
TEST_F(SettingsPagesScreenshotTest, RendersEveryPage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/settings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    preferences()->setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));
    // Lets the page come to rest and saves the top screen alone, without the window around it. A
    // failed save is reported but leaves only this lambda, so the remaining pages are still
    // rendered.
    const auto shoot = [&](const QString& name, const char* code) {
        settle(10);
        QWidget* page = navigator().topScreen();
        ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
    };
    for (const auto& [language, code] : kScreenshotLanguages) {
        // Must stand before openWindow, so that the window is built in this language, and it lasts
        // until the window is gone at the end of the round.
        ScopedLanguage scoped(language);
        openWindow();
        const QStringList pages{QStringLiteral("/settings/currency"), QStringLiteral("/settings/display"),
                                QStringLiteral("/help"), QStringLiteral("/app-info")};
        for (const QString& location : pages) {
            navigator().push(location);
            settle();
            // Opens the second question, so that the picture also shows an answer.
            if (auto* help = dynamic_cast<DesktopHelpScreen*>(navigator().topScreen())) help->items()[1]->setOpen(true);
            // The location becomes a flat file name: /settings/currency gives settings_currency. A
            // slash left in would point to a subfolder that was never made.
            shoot(location.mid(1).replace(u'/', u'_'), code);
            if (language != AppLanguage::Korean)
                EXPECT_EQ(koreanOutsideUserData(*navigator().topScreen(), {}), QStringList{}) << location.toStdString();
            if (location == QStringLiteral("/app-info")) {
                QTest::mouseClick(navigator().topScreen()->findChild<QPushButton*>(QStringLiteral("app_info_licenses")),
                                  Qt::LeftButton);
                // The licenses page is reached by its button and not by a location, so the test
                // waits until it is on top before taking the picture.
                ASSERT_TRUE(processEventsUntil([&] { return dynamic_cast<OpenSourceLicensesPage*>(navigator().topScreen()); }));
                shoot(QStringLiteral("licenses"), code);
            }
            // Also removes the licenses page, which lies above the app info page.
            navigator().popToRoot();
            settle();
        }
        if (language == AppLanguage::Korean) {
            navigator().push(QStringLiteral("/settings/debug"));
            shoot(QStringLiteral("debug"), code);
            navigator().popToRoot();
        }
        // The window goes before the container it refers to, and both go before openWindow fills
        // them again.
        window.reset();
        container.reset();
        QApplication::processEvents();
    }

    // The display page dark, with the theme following the choice as at start-up.
    openWindow();
    // The window is the context object, so the connection ends with it. Without this connection
    // the click below would change the stored mode but not the colours.
    QObject::connect(container->read(themeModeProvider).get(), &ThemeModeNotifier::modeChanged, window.get(),
                     [](ThemeMode mode) { AppTheme::apply(*qApp, AppTheme::isDark(mode)); });
    navigator().push(QStringLiteral("/settings/display"));
    settle();
    auto* dark = navigator().topScreen()->findChild<QRadioButton*>(QStringLiteral("theme_mode_dark"));
    ASSERT_TRUE(dark);
    // Clicks near the left edge, where the round mark is. A radio button reacts only on its mark
    // and text, so the centre of a wide one could miss.
    QTest::mouseClick(dark, Qt::LeftButton, {}, QPoint(10, dark->height() / 2));
    // The application is still dark after this; the fixture's destructor puts the light theme back
    // for the next test.
    shoot(QStringLiteral("settings_display_dark"), "en");
}

}  // namespace
}  // namespace quillet::test
