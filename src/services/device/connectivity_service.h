#pragma once

#include "platform/state/provider.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace quillet {

enum class ConnectivityStatus { online, offline };

// "ConnectivityStatus.online" / "ConnectivityStatus.offline".
QString connectivityStatusText(ConnectivityStatus status);
// Online when at least one connection kind is not "none".
ConnectivityStatus connectivityStatusOf(const QStringList& connectionKinds);

// Where the connection kinds come from ("wifi", "ethernet", "mobile",
// "none", ...). The system one reads Qt's network information; tests use
// FakeConnectivitySource.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The kinds right now; may throw when the platform cannot tell.
    virtual QStringList currentKinds() = 0;

Q_SIGNALS:
    void kindsChanged(const QStringList& kinds);
};

class SystemConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit SystemConnectivitySource(QObject* parent = nullptr);
    QStringList currentKinds() override;
};

class FakeConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    using ConnectivitySource::ConnectivitySource;
    QStringList currentKinds() override {
        ++checks;
        return kinds;
    }
    void change(const QStringList& newKinds) {
        kinds = newKinds;
        Q_EMIT kindsChanged(newKinds);
    }

    QStringList kinds{QStringLiteral("wifi")};
    int checks = 0;
};

// Whether the machine has any network connection, now and as changes. Every
// check and every change sends one status on statusChanged (also when it
// equals the last); nothing is replayed to a late listener.
class ConnectivityService : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityService(std::unique_ptr<ConnectivitySource> source = nullptr, QObject* parent = nullptr);
    ~ConnectivityService() override;

    ConnectivityStatus checkStatus();  // asks the platform now
    bool isOnline() { return checkStatus() == ConnectivityStatus::online; }
    // Stops listening to the platform; no status is sent afterwards.
    void dispose();

Q_SIGNALS:
    void statusChanged(quillet::ConnectivityStatus status);

private:
    std::unique_ptr<ConnectivitySource> _source;
    bool _disposed = false;
};

// One service for the container, disposed with the provider.
inline const Provider<ConnectivityService> connectivityServiceProvider{
    [](Ref& ref) {
        auto service = std::make_shared<ConnectivityService>();
        ref.onDispose([weak = std::weak_ptr<ConnectivityService>(service)] {
            if (auto held = weak.lock()) held->dispose();
        });
        return service;
    },
    QStringLiteral("connectivityServiceProvider")};

}  // namespace quillet
