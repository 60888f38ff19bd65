#include "app/desktop_application.h"
#include "app/desktop_startup.h"
#include "app/sign_in_callback_instance.h"
#include "build_config.h"
#include "base/fire_and_forget.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/prefs/preferences.h"

#include <QMessageBox>

#include <qcoro/qcorotask.h>

int main(int argc, char* argv[]) {
    using namespace quillet;
    pinLocalTimeZoneFile();
    DesktopApplication app(argc, argv);
    // Started by the operating system with a sign-in callback address: hand
    // it to the running instance, which waits for it, and quit.
    const auto tellUser = [](const QString& message) {
        QMessageBox::warning(nullptr, QStringLiteral("Quillet"), message);
    };
    if (const std::optional<int> code = handOffSignInCallback(app.arguments(), tellUser)) return *code;
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::kAppVersion));

    DesktopStartup startup(DesktopStartup::Settings{});
    // Without the toolkit or the database nothing can be shown: end the run.
    QObject::connect(&startup, &DesktopStartup::finished, &app, [&startup] {
        if (!startup.window()) QCoreApplication::exit(1);
    }, Qt::QueuedConnection);  // queued: it may finish before the loop runs
    fireAndForget(startup.run(), QStringLiteral("Startup"));
    const int code = app.exec();
    if (startup.preferences()) startup.preferences()->flush();
    return code;
}
