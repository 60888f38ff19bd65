/*
 * Checks that a main window has stored its geometry in the preferences by the time it is closed,
 * and that the next window on the same container takes it up. The first window lives in a block of
 * its own, so it is destroyed before the second is made.
 */
#include "app/main_window.h"
#include "core/shell/shell_providers.h"
#include "support/scripted_session_view_models.h"
#include "support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(MainWindowTest, TheNextWindowOpensWithTheSizeAndPlaceOfTheLastOne) {
    test::TempDir folder;
    auto preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")));
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences),
                                 desktopSessionViewModelProvider.overrideWithValue(
                                     std::make_shared<test::ScriptedSessionViewModel>())});
    {
        MainWindow window(container);
        window.show();
        window.setGeometry(120, 90, 1024, 700);
        QApplication::processEvents();
        window.close();
    }
    // Checked before the second window opens, so a missing write is told apart from a wrong
    // restore.
    ASSERT_TRUE(preferences->getString(MainWindow::kGeometryKey).has_value());

    MainWindow reopened(container);
    reopened.show();
    QApplication::processEvents();
    EXPECT_EQ(reopened.size(), QSize(1024, 700));
    EXPECT_EQ(reopened.geometry().topLeft(), QPoint(120, 90));
}

}  // namespace
}  // namespace quillet
