#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QHttpServer;

namespace quillet::devbackend {

// A stand-in for the hosted backend that speaks its HTTP protocol on a
// loopback port.
class DevBackend : public QObject {
    Q_OBJECT
public:
    explicit DevBackend(QObject* parent = nullptr);
    ~DevBackend() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0 on failure.
    quint16 listen(quint16 port = 0);
    QString baseUrl() const;

private:
    std::unique_ptr<QHttpServer> _server;
    quint16 _port = 0;
};

}  // namespace quillet::devbackend
