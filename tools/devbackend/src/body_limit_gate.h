#pragma once

#include <QByteArray>
#include <QTcpServer>

namespace quillet::devbackend {

// A listening socket that watches each request's headers before the HTTP
// server reads its body: a body announced (or sent) past the limit is
// answered 413 and the connection closed, so an oversized upload is never
// held in memory. It sees every chunk before the server's own reader takes it.
class BodyLimitGate : public QTcpServer {
    Q_OBJECT
public:
    explicit BodyLimitGate(qint64 limitBytes, QObject* parent = nullptr);

    static QByteArray tooLargeReply();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 _limit;
};

}  // namespace quillet::devbackend
