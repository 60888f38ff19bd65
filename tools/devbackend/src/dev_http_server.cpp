/*
 * Accepts HTTP connections on the loopback address through a BodyLimitGate and passes each
 * acceptable request, as a DevRequest, to the single handler. The handler runs synchronously, and
 * its DevReply then decides in writeReply whether the connection is dropped, held open, answered
 * later or answered now. The fields userId and expiredToken keep their defaults here.
 */
#include "dev_http_server.h"

#include "body_limit_gate.h"

#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QTimer>

namespace quillet::devbackend {

namespace {
// An empty result marks a method that handleRequest answers with 405 without calling the handler.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return {};
    }
}
}  // namespace

DevHttpServer::DevHttpServer(std::function<DevReply(DevRequest)> handler, qint64 bodyLimit, QObject* parent)
    : QAbstractHttpServer(parent), _handler(std::move(handler)), _bodyLimit(bodyLimit) {}

quint16 DevHttpServer::listenOnLoopback(quint16 port) {
    // The server is the gate's parent and so owns it; after a failed listen it is deleted at once
    // rather than kept until the server goes.
    auto* gate = new BodyLimitGate(_bodyLimit, this);
    if (!gate->listen(QHostAddress::LocalHost, port)) {
        delete gate;
        return 0;
    }
    bind(gate);
    // Asks the gate for its port because with `port` 0 the system has chosen one.
    return gate->serverPort();
}

DevHttpServer::~DevHttpServer() = default;

// Returns true on each path, which tells QAbstractHttpServer that the request is taken care of,
// refusals included.
bool DevHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QByteArray method = methodName(request.method());
    // The hosted gateway knows no other methods (TRACE, CONNECT...); a body
    // sent without a length is measured once read.
    if (method.isEmpty()) {
        writeReply(request, socket, DevReply::json(405, Json{{"message", "Method Not Allowed"}}));
        return true;
    }
    // The limit itself is still allowed: with a limit of 100, a body of 100 bytes passes and one
    // of 101 is refused.
    if (request.body().size() > _bodyLimit) {
        socket->write(BodyLimitGate::tooLargeReply());
        // Unlike abort, this lets the reply just written go out before the socket closes.
        socket->disconnectFromHost();
        return true;
    }
    DevRequest devRequest;
    devRequest.method = method;
    devRequest.fromLoopback = socket->peerAddress().isLoopback();
    // Percent-encoding is resolved here, so "/a%20b" reaches the handler as "/a b".
    devRequest.path = request.url().path(QUrl::FullyDecoded);
    devRequest.query = request.query();
    devRequest.headers = request.headers();
    devRequest.body = request.body();
    writeReply(request, socket, _handler(std::move(devRequest)));
    return true;
}

// The order of the tests sets the precedence: drop wins over hold, and both win over delayMs.
void DevHttpServer::writeReply(const QHttpServerRequest& request, QTcpSocket* socket, const DevReply& reply) {
    if (reply.drop) {
        socket->abort();
        return;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply.hold) {
        // Keeping the responder in the list leaves the request open with nothing written to it.
        _held.push_back(std::move(responder));
        return;
    }
    if (reply.delayMs > 0) {
        // Answered later on the socket's own timer; a socket closed meanwhile
        // takes the timer with it.
        auto later = std::make_shared<QHttpServerResponder>(std::move(responder));
        DevReply delayed = reply;
        delayed.delayMs = 0;
        QTimer::singleShot(reply.delayMs, socket, [later, delayed] { writeResponse(*later, delayed); });
        return;
    }
    writeResponse(responder, reply);
}

// Content-Length is taken from the body, so handlers need not set it; the reply's own headers are
// added after the two standard ones.
void DevHttpServer::writeResponse(QHttpServerResponder& responder, const DevReply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& [key, value] : reply.headers) responder.writeHeader(key, value);
    responder.writeBody(reply.body);
}

void DevHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace quillet::devbackend
