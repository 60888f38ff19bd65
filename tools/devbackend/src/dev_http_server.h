#pragma once

#include "dev_types.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <functional>
#include <list>

namespace quillet::devbackend {

// Turns HTTP requests into DevRequests for one handler and writes its
// DevReply back; a held reply is never answered while the server lives.
class DevHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    DevHttpServer(std::function<DevReply(DevRequest)> handler, qint64 bodyLimit, QObject* parent = nullptr);
    ~DevHttpServer() override;

    // Listens on 127.0.0.1 behind the body limit; the port, or 0 on failure.
    quint16 listenOnLoopback(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void writeReply(const QHttpServerRequest& request, QTcpSocket* socket, const DevReply& reply);
    static void writeResponse(QHttpServerResponder& responder, const DevReply& reply);

    std::function<DevReply(DevRequest)> _handler;
    qint64 _bodyLimit;
    std::list<QHttpServerResponder> _held;
};

}  // namespace quillet::devbackend
