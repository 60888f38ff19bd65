#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QLocalServer;

namespace quillet {

// The single-instance hand-off of callback addresses. The operating system
// starts the program again with the callback address as its argument; that
// second instance hands the address to the running one over a local socket
// and quits. The running instance listens and emits what arrives.
class CallbackHandoff : public QObject {
    Q_OBJECT
public:
    explicit CallbackHandoff(QString scheme = QStringLiteral("tallibo"), QString serverName = {}, QObject* parent = nullptr);
    ~CallbackHandoff() override;

    // Starts listening; false when another instance already listens.
    bool listen();
    const QString& serverName() const { return _serverName; }

    // In a starting instance: when the arguments carry an address of the
    // scheme and a running instance takes it, true (the caller then quits).
    static bool forwardToRunningInstance(const QStringList& arguments, const QString& scheme = QStringLiteral("tallibo"),
                                         const QString& serverName = {});

    // What a start with these arguments must do: go on as the application
    // (no address of the scheme), quit (the running instance took it), or
    // quit with an error (an address that no running instance took).
    enum class Forwarding { noAddress, handedOver, unreachable };
    static Forwarding forward(const QStringList& arguments, const QString& scheme = QStringLiteral("tallibo"),
                              const QString& serverName = {});

    // The socket's path in the per-user runtime folder (XDG_RUNTIME_DIR),
    // which only this user may enter; empty when that folder is missing or
    // open to others, so that no other user's process can take the name.
    // On Windows a per-user pipe name.
    static QString defaultServerName();

Q_SIGNALS:
    void callbackReceived(const QUrl& url);

private:
    void readConnection();

    QString _scheme;
    QString _serverName;
    std::unique_ptr<QLocalServer> _server;
};

// One argument of a desktop entry's Exec line, as the desktop-entry rules
// read it back: a plain path stays plain (generic openers keep quotes as part
// of the command), one with reserved characters is quoted and escaped.
QString desktopEntryExecArgument(const QString& argument);

// The desktop entry that makes this program the scheme's handler.
QString urlSchemeDesktopEntry(const QString& scheme, const QString& executablePath);

// Makes the operating system hand addresses of the scheme to this program:
// the per-user URL-protocol keys on Windows, a desktop entry registered as the
// scheme's handler on Linux. Nothing to do elsewhere.
bool registerUrlScheme(const QString& scheme, const QString& executablePath);

}  // namespace quillet
