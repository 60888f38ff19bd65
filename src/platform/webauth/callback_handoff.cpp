#include "platform/webauth/callback_handoff.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace quillet {

namespace {
const auto kTag = u"WebAuth";
constexpr int kConnectTimeoutMs = 1000;
constexpr qint64 kMaxAddressBytes = 64 * 1024;
}  // namespace

CallbackHandoff::CallbackHandoff(QString scheme, QString serverName, QObject* parent)
    : QObject(parent), _scheme(std::move(scheme)), _serverName(serverName.isEmpty() ? defaultServerName() : serverName) {}

CallbackHandoff::~CallbackHandoff() = default;

QString CallbackHandoff::defaultServerName() {
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    return QStringLiteral("quillet-callback-") + user;
}

bool CallbackHandoff::listen() {
    _server = std::make_unique<QLocalServer>();
    // Only this user may hand addresses to this instance.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_serverName)) {
        // A stale socket of a crashed instance: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(_serverName);
        if (probe.waitForConnected(kConnectTimeoutMs)) return false;
        QLocalServer::removeServer(_serverName);
        if (!_server->listen(_serverName)) return false;
    }
    connect(_server.get(), &QLocalServer::newConnection, this, &CallbackHandoff::readConnection);
    return true;
}

void CallbackHandoff::readConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxAddressBytes) socket->abort();
                return;
            }
            const QUrl url = QUrl::fromEncoded(socket->readLine().trimmed(), QUrl::StrictMode);
            socket->disconnectFromServer();
            if (url.isValid() && url.scheme().compare(_scheme, Qt::CaseInsensitive) == 0) {
                log::info(kTag, QStringLiteral("Callback handed over: ") + log::redactedUrl(url.toString()));
                Q_EMIT callbackReceived(url);
            }
        });
    }
}

bool CallbackHandoff::forwardToRunningInstance(const QStringList& arguments, const QString& scheme,
                                               const QString& serverName) {
    for (const QString& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) continue;
        QLocalSocket socket;
        socket.connectToServer(serverName.isEmpty() ? defaultServerName() : serverName);
        if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
        socket.write(url.toEncoded() + '\n');
        socket.waitForBytesWritten(kConnectTimeoutMs);
        socket.disconnectFromServer();
        return true;
    }
    return false;
}

bool registerUrlScheme(const QString& scheme, const QString& executablePath) {
#if defined(Q_OS_WIN)
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\") + scheme, QSettings::NativeFormat);
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:Quillet"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    classes.setValue(QStringLiteral("shell/open/command/Default"),
                     QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QStringLiteral("\" \"%1\""));
    classes.sync();
    return classes.status() == QSettings::NoError;
#elif defined(Q_OS_LINUX)
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    const QString entryName = QStringLiteral("quillet-") + scheme + QStringLiteral("-handler.desktop");
    QSaveFile entry(QDir(folder).filePath(entryName));
    if (!entry.open(QIODevice::WriteOnly)) return false;
    QString escapedPath = executablePath;
    escapedPath.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QString text = QStringLiteral(
                             "[Desktop Entry]\nType=Application\nName=Quillet\nNoDisplay=true\nExec=\"%1\" %u\n"
                             "MimeType=x-scheme-handler/%2;\n")
                             .arg(escapedPath, scheme);
    entry.write(text.toUtf8());
    if (!entry.commit()) return false;
    // Fixed arguments only: nothing from outside reaches the command.
    return QProcess::execute(QStringLiteral("xdg-mime"),
                             {QStringLiteral("default"), entryName, QStringLiteral("x-scheme-handler/") + scheme}) == 0;
#else
    Q_UNUSED(scheme);
    Q_UNUSED(executablePath);
    return true;
#endif
}

}  // namespace quillet
