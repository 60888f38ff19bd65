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
    static QString defaultServerName();

Q_SIGNALS:
    void callbackReceived(const QUrl& url);

private:
    void readConnection();

    QString _scheme;
    QString _serverName;
    std::unique_ptr<QLocalServer> _server;
};

// Makes the operating system hand addresses of the scheme to this program:
// the per-user URL-protocol keys on Windows, a desktop entry registered as the
// scheme's handler on Linux. Nothing to do elsewhere.
bool registerUrlScheme(const QString& scheme, const QString& executablePath);

}  // namespace quillet
