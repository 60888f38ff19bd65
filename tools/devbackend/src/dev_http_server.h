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
    explicit DevHttpServer(std::function<DevReply(DevRequest)> handler, QObject* parent = nullptr);
    ~DevHttpServer() override;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    std::function<DevReply(DevRequest)> _handler;
    std::list<QHttpServerResponder> _held;
};

}  // namespace quillet::devbackend
