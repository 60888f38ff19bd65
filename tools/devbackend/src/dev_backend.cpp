#include "dev_backend.h"

#include <QHostAddress>
#include <QHttpServer>

namespace quillet::devbackend {

DevBackend::DevBackend(QObject* parent) : QObject(parent), _server(std::make_unique<QHttpServer>()) {
    _server->route(QStringLiteral("/health"), [] { return QStringLiteral("ok"); });
}

DevBackend::~DevBackend() = default;

quint16 DevBackend::listen(quint16 port) {
    _port = _server->listen(QHostAddress::LocalHost, port);
    return _port;
}

QString DevBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

}  // namespace quillet::devbackend
