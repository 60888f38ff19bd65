/*
 * Follows the HTTP requests on accepted sockets and answers 413 once a declared body exceeds the
 * limit. incomingConnection gives the socket a Position that its readyRead lambda keeps alive; the
 * lambda switches between collecting headers and counting off body bytes, so several requests can
 * share one connection. A refused connection has its input thrown away, and a chunked one is no
 * longer followed.
 */
#include "body_limit_gate.h"

#include <QTcpSocket>

namespace quillet::devbackend {

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// Where one connection stands: reading a request's headers, or inside its body.
struct Position {
    QByteArray headers;
    qint64 bodyLeft = 0;
    bool refused = false;
    bool chunked = false;  // no length to follow: the server checks the body it reads
};

// The first Content-Length line decides. Without one the result is 0, a request with no body; a
// negative or unreadable value gives -1, which the caller refuses.
qint64 contentLengthOf(const QByteArray& headers) {
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") continue;
        bool ok = false;
        const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        return ok && length >= 0 ? length : -1;
    }
    return 0;
}

}  // namespace

BodyLimitGate::BodyLimitGate(qint64 limitBytes, QObject* parent) : QTcpServer(parent), _limit(limitBytes) {}

QByteArray BodyLimitGate::tooLargeReply() {
    const QByteArray body = R"({"message":"Payload too large"})";
    return "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void BodyLimitGate::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto position = std::make_shared<Position>();
    const qint64 limit = _limit;
    // Connected before the server's reader, so this runs first on every chunk.
    connect(socket, &QTcpSocket::readyRead, socket, [socket, position, limit] {
        if (position->refused) {
            socket->readAll();
            return;
        }
        if (position->chunked) return;
        // peek leaves the bytes for the server's reader. The count holds only if that reader
        // empties the socket before the next signal; bytes left over would be counted twice.
        QByteArray chunk = socket->peek(socket->bytesAvailable());
        while (!chunk.isEmpty()) {
            // With 6 body bytes left and a chunk of 8, 6 are counted off and the other 2 start the
            // next request's headers.
            if (position->bodyLeft > 0) {
                const qint64 taken = std::min<qint64>(position->bodyLeft, chunk.size());
                position->bodyLeft -= taken;
                chunk.remove(0, taken);
                continue;
            }
            position->headers += chunk;
            chunk.clear();
            const qsizetype end = position->headers.indexOf("\r\n\r\n");
            if (end < 0) {
                if (position->headers.size() > kMaxHeaderBytes) position->refused = true;
                break;
            }
            if (position->headers.left(end).toLower().contains("transfer-encoding: chunked")) {
                position->chunked = true;
                return;
            }
            const qint64 length = contentLengthOf(position->headers.left(end));
            chunk = position->headers.mid(end + 4);
            position->headers.clear();
            if (length < 0 || length > limit) {
                position->refused = true;
                break;
            }
            position->bodyLeft = length;
        }
        if (!position->refused) return;
        // Emptied first so that the server's reader, which runs next, finds nothing to parse.
        // disconnectFromHost still sends the reply already written before it closes.
        socket->readAll();
        socket->write(tooLargeReply());
        socket->disconnectFromHost();
    });
    addPendingConnection(socket);
}

}  // namespace quillet::devbackend
