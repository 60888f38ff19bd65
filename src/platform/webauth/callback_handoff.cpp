/*
 * Passes a sign-in callback address from a newly started process to the one already running, and
 * registers the program as the handler of an address scheme. The starting process calls forward(),
 * which writes one encoded address and a newline to a local socket. The running one calls
 * listen(), after which readConnection() takes that line and emits callbackReceived. Both sides
 * must use the same socket name, so an empty name falls back to defaultServerName() on either
 * side.
 */
#include "platform/webauth/callback_handoff.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

namespace quillet {

namespace {
const auto kCallbackHandoffTag = u"WebAuth";
// Bounds each blocking wait by itself: forward() can wait once to connect and once to write, so
// about two seconds in all.
constexpr int kConnectTimeoutMs = 1000;
// The limit for bytes that pile up without a newline; past 65536 the connection is aborted.
constexpr qint64 kMaxAddressBytes = 64 * 1024;
}  // namespace

// The name is settled once, here. It can still be empty, and then listen() returns false.
CallbackHandoff::CallbackHandoff(QString scheme, QString serverName, QObject* parent)
    : QObject(parent), _scheme(std::move(scheme)), _serverName(serverName.isEmpty() ? defaultServerName() : serverName) {}

CallbackHandoff::~CallbackHandoff() = default;

QString CallbackHandoff::defaultServerName() {
#if defined(Q_OS_WIN)
    QString user = qEnvironmentVariable("USERNAME");
    // Only these characters stay in the pipe name: "dev.user 1" becomes "devuser1".
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    return QStringLiteral("quillet-callback-") + user;
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    const QFileInfo info(folder);
    // One of these bits is enough to refuse the folder: mode 0700 passes, 0750 fails on the
    // group's read and enter bits.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!info.isDir() || info.ownerId() != ::getuid() || (info.permissions() & kOthers)) {
        log::warning(kCallbackHandoffTag, QStringLiteral("The runtime folder is not private to this user; no sign-in hand-off"));
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("quillet-callback"));
#endif
}

// Binds first and probes only after a failure, because the socket of a live instance must not be
// removed.
bool CallbackHandoff::listen() {
    if (_serverName.isEmpty()) return false;
    _server = std::make_unique<QLocalServer>();
    // Only this user may hand addresses to this instance.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_serverName)) {
        // A stale socket of a crashed instance: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(_serverName);
        // An answer means that a live instance owns the name.
        if (probe.waitForConnected(kConnectTimeoutMs)) return false;
        QLocalServer::removeServer(_serverName);
        if (!_server->listen(_serverName)) return false;
    }
    connect(_server.get(), &QLocalServer::newConnection, this, &CallbackHandoff::readConnection);
    return true;
}

void CallbackHandoff::readConnection() {
    // More than one connection may be pending when this runs, so it takes them until none is left.
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // An address may arrive in pieces. They stay buffered, and the next readyRead looks
            // for the newline again.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxAddressBytes) socket->abort();
                return;
            }
            const QUrl url = QUrl::fromEncoded(socket->readLine().trimmed(), QUrl::StrictMode);
            // One line per connection: the socket closes after the first, whether or not the
            // address is accepted.
            socket->disconnectFromServer();
            if (url.isValid() && url.scheme().compare(_scheme, Qt::CaseInsensitive) == 0) {
                log::info(kCallbackHandoffTag, QStringLiteral("Callback handed over: ") + log::redactedUrl(url.toString()));
                Q_EMIT callbackReceived(url);
            }
        });
    }
}

// False covers both noAddress and unreachable; a caller that must tell them apart uses forward().
bool CallbackHandoff::forwardToRunningInstance(const QStringList& arguments, const QString& scheme,
                                               const QString& serverName) {
    return forward(arguments, scheme, serverName) == Forwarding::handedOver;
}

// Uses blocking waits, so it needs no running event loop. Only the first argument with the scheme
// counts, since each path after the match returns.
CallbackHandoff::Forwarding CallbackHandoff::forward(const QStringList& arguments, const QString& scheme,
                                                     const QString& serverName) {
    for (const QString& argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) continue;
        const QString name = serverName.isEmpty() ? defaultServerName() : serverName;
        if (name.isEmpty()) return Forwarding::unreachable;
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(kConnectTimeoutMs)) return Forwarding::unreachable;
        // The newline ends the line that readConnection() waits for. The encoded form holds no raw
        // newline, so the address cannot be cut short.
        socket.write(url.toEncoded() + '\n');
        // The wait also returns false when nothing was left to write, so an empty buffer counts as
        // written. Success means the bytes were sent, not that the receiver accepted the address.
        const bool written = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
        socket.disconnectFromServer();
        return written ? Forwarding::handedOver : Forwarding::unreachable;
    }
    return Forwarding::noAddress;
}

// The order of the steps matters. For /opt/my app/q$ the space and the $ call for quotes, the
// quoting gives "/opt/my app/q\$", and the last step doubles the backslash: "/opt/my app/q\\$".
QString desktopEntryExecArgument(const QString& argument) {
    // Field codes are written %%, whether quoted or not.
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, as it would otherwise vanish from the command line.
    const bool needsQuotes = argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) {
        return kReserved.contains(c);
    });
    if (needsQuotes) {
        // Inside quotes ", `, $ and \ take a backslash.
        QString quoted;
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        text = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // Then the escapes of every string value, applied before the quoting
    // when the entry is read.
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) value += QStringLiteral("\\r");
        else value += c;
    }
    return value;
}

// Both values go in with one arg() call, so a "%2" inside the path is not replaced in turn. The %u
// stays for the launcher, which puts the address there.
QString urlSchemeDesktopEntry(const QString& scheme, const QString& executablePath) {
    return QStringLiteral(
               "[Desktop Entry]\nType=Application\nName=Quillet\nNoDisplay=true\nExec=%1 %u\n"
               "MimeType=x-scheme-handler/%2;\n")
        .arg(desktopEntryExecArgument(executablePath), scheme);
}

bool registerUrlScheme(const QString& scheme, const QString& executablePath) {
#if defined(Q_OS_WIN)
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\") + scheme, QSettings::NativeFormat);
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:Quillet"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    // The quotes keep a path with spaces in one piece. This %1 is not filled here: Windows puts
    // the address there.
    classes.setValue(QStringLiteral("shell/open/command/Default"),
                     QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QStringLiteral("\" \"%1\""));
    // Writes the values out now, so that status() reports a failed write.
    classes.sync();
    return classes.status() == QSettings::NoError;
#elif defined(Q_OS_LINUX)
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    const QString entryName = QStringLiteral("quillet-") + scheme + QStringLiteral("-handler.desktop");
    // The entry replaces an earlier one only at commit(), which also fails if a write failed, so a
    // broken write leaves the old entry in place.
    QSaveFile entry(QDir(folder).filePath(entryName));
    if (!entry.open(QIODevice::WriteOnly)) return false;
    entry.write(urlSchemeDesktopEntry(scheme, executablePath).toUtf8());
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
