#include "dev_backend.h"
#include "product_features.h"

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
    QCommandLineOption dataOption(QStringLiteral("data"),
                                  QStringLiteral("SQLite file that keeps the accounts and rows between runs (default: memory)."),
                                  QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);

    quillet::devbackend::DevBackend backend(parser.value(dataOption));
    quillet::devbackend::registerProductFeatures(backend);
    backend.setConsoleLogging(true);
    const quint16 port = backend.listen(parser.value(portOption).toUShort());
    if (port == 0) {
        QTextStream(stderr) << "quillet-devbackend: could not listen on port " << parser.value(portOption) << "\n";
        return 1;
    }
    QTextStream(stdout) << "quillet-devbackend listening on " << backend.baseUrl() << Qt::endl;
    return app.exec();
}
