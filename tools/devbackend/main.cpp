/*
 * Runs the development backend as a console program: it reads the options, opens the data,
 * registers the product features, listens, and then stays in the Qt event loop. Exit code 2 means
 * the backend could not be set up and 1 that the port could not be opened.
 */
#include "dev_backend.h"
#include "product_features.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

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
    QCommandLineOption noDevSignInOption(QStringLiteral("no-dev-sign-in"),
                                         QStringLiteral("Turn off the development sign-in page (any address, no password)."));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.addOption(noDevSignInOption);
    // Ends the program itself after --help or an unknown option, so the code below sees only
    // options that parsed.
    parser.process(app);

    // A damaged or unusable data file ends the start with its reason; the file is left as it is.
    std::unique_ptr<quillet::devbackend::DevBackend> backend;
    try {
        backend = std::make_unique<quillet::devbackend::DevBackend>(parser.value(dataOption));
        quillet::devbackend::registerProductFeatures(*backend);
    } catch (const std::exception& error) {
        QTextStream(stderr) << "quillet-devbackend: " << error.what() << "\n";
        return 2;
    }
    // Both settings are made before listening, so they already hold for the first request.
    backend->setConsoleLogging(true);
    backend->setDevelopmentSignIn(!parser.isSet(noDevSignInOption));
    const quint16 port = backend->listen(parser.value(portOption).toUShort());
    if (port == 0) {
        // Prints the option as typed, because toUShort turns text that is no valid port number
        // into 0.
        QTextStream(stderr) << "quillet-devbackend: could not listen on port " << parser.value(portOption) << "\n";
        return 1;
    }
    // Qt::endl also flushes, so a script waiting for this line gets it at once.
    QTextStream(stdout) << "quillet-devbackend listening on " << backend->baseUrl() << Qt::endl;
    return app.exec();
}
