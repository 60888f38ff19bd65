#include "app/main_window.h"
#include "build_config.h"
#include "core/shell/shell_providers.h"
#include "core/theme/theme_mode_provider.h"
#include "platform/prefs/preferences.h"
#include "theme/app_theme.h"
#include "platform/webauth/callback_handoff.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    using namespace quillet;
    QApplication app(argc, argv);
    // Started by the operating system with a sign-in callback address: hand
    // it to the running instance, which waits for it, and quit.
    if (quillet::CallbackHandoff::forwardToRunningInstance(app.arguments())) return 0;
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::kAppVersion));

    auto preferences = std::make_shared<Preferences>(Preferences::defaultFilePath());
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
    auto themeMode = container.read(themeModeProvider);
    AppTheme::apply(app, AppTheme::isDark(themeMode->mode()));
    QObject::connect(themeMode.get(), &ThemeModeNotifier::modeChanged, &app,
                     [&app](ThemeMode mode) { AppTheme::apply(app, AppTheme::isDark(mode)); });

    MainWindow window(container);
    window.show();
    const int code = app.exec();
    preferences->flush();
    return code;
}
