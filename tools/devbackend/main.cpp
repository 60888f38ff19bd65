#include "dev_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillet-devbackend"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"),
                                  QStringLiteral("54321"));
    parser.addOption(portOption);
    parser.process(app);

    quillet::devbackend::DevBackend backend;
    const quint16 port = backend.listen(parser.value(portOption).toUShort());
    if (port == 0) {
        QTextStream(stderr) << "quillet-devbackend: could not listen on port " << parser.value(portOption) << "\n";
        return 1;
    }
    QTextStream(stdout) << "quillet-devbackend listening on " << backend.baseUrl() << "\n";
    return app.exec();
}
