#include "features/notification/presentation/widgets/permission_warning_banner.h"
#include "notification_settings_page_env.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"

#include <QDir>

namespace quillet {
namespace {

using test::processEventsUntil;

class NotificationSettingsScreenshotTest : public test::NotificationSettingsPageTest {};

// The page with the master switch on (the desktop refuses the permission, so
// the banner shows) and off (the notice), in the three languages, under the
// build folder for a person to look at; no Korean outside the Korean page.
TEST_F(NotificationSettingsScreenshotTest, RendersThePageInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/notification"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        for (const bool master : {true, false}) {
            NotificationSettings settings;
            settings.masterEnabled = master;
            settings.weeklyReminderEnabled = false;
            store(settings);
            auto screen = open();
            if (master) {
                ASSERT_TRUE(processEventsUntil([&] { return screen->permissionBanner()->isShowingWarning(); }));
            }
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            const QString name = QStringLiteral("%1/notification_settings_%2_%3.png")
                                     .arg(folder, master ? QStringLiteral("on") : QStringLiteral("off"),
                                          QString::fromLatin1(code));
            ASSERT_TRUE(screen->grab().toImage().save(name));
            if (language != AppLanguage::Korean) EXPECT_EQ(test::koreanOutsideUserData(*screen, {}), QStringList{}) << code;
            screen.reset();
            container().flushDisposals();
        }
    }
}

}  // namespace
}  // namespace quillet
