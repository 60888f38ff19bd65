#include "app/main_window.h"
#include "platform/webauth/callback_handoff.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Started by the operating system with a sign-in callback address: hand
    // it to the running instance, which waits for it, and quit.
    if (quillet::CallbackHandoff::forwardToRunningInstance(app.arguments())) return 0;
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    quillet::MainWindow window;
    window.show();
    return app.exec();
}
