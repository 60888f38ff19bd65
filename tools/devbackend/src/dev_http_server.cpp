#include "dev_http_server.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

namespace quillet::devbackend {

namespace {
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "UNKNOWN";
    }
}
}  // namespace

DevHttpServer::DevHttpServer(std::function<DevReply(DevRequest)> handler, QObject* parent)
    : QAbstractHttpServer(parent), _handler(std::move(handler)) {}

DevHttpServer::~DevHttpServer() = default;

bool DevHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    DevRequest devRequest;
    devRequest.method = methodName(request.method());
    devRequest.path = request.url().path(QUrl::FullyDecoded);
    devRequest.query = request.query();
    devRequest.headers = request.headers();
    devRequest.body = request.body();
    const DevReply reply = _handler(std::move(devRequest));
    if (reply.drop) {
        socket->abort();
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply.hold) {
        _held.push_back(std::move(responder));
        return true;
    }
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& [key, value] : reply.headers) responder.writeHeader(key, value);
    responder.writeBody(reply.body);
    return true;
}

void DevHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace quillet::devbackend
