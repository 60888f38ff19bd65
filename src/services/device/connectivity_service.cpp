#include "services/device/connectivity_service.h"

#include "base/log.h"

#include <QNetworkInformation>
#include <QTimer>

namespace quillet {

QString connectivityStatusText(ConnectivityStatus status) {
    return status == ConnectivityStatus::online ? QStringLiteral("ConnectivityStatus.online")
                                                : QStringLiteral("ConnectivityStatus.offline");
}

ConnectivityStatus connectivityStatusOf(const QStringList& connectionKinds) {
    for (const QString& kind : connectionKinds) {
        if (kind != QStringLiteral("none")) return ConnectivityStatus::online;
    }
    return ConnectivityStatus::offline;
}

namespace {
QString transportName(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
        case QNetworkInformation::TransportMedium::Ethernet: return QStringLiteral("ethernet");
        case QNetworkInformation::TransportMedium::Cellular: return QStringLiteral("mobile");
        case QNetworkInformation::TransportMedium::WiFi: return QStringLiteral("wifi");
        case QNetworkInformation::TransportMedium::Bluetooth: return QStringLiteral("bluetooth");
        default: return QStringLiteral("other");
    }
}

// Qt reports reachability, not a list: disconnected is "none"; anything else
// is one connection of the medium Qt names. Without a backend Qt cannot tell,
// and the features that ask would rather try than refuse, so that counts as a
// connection of unknown kind.
QStringList kindsOf(QNetworkInformation* information) {
    if (!information) return {QStringLiteral("unknown")};
    switch (information->reachability()) {
        case QNetworkInformation::Reachability::Disconnected: return {QStringLiteral("none")};
        case QNetworkInformation::Reachability::Unknown: return {QStringLiteral("unknown")};
        default: return {transportName(information->transportMedium())};
    }
}
}  // namespace

SystemConnectivitySource::SystemConnectivitySource(QObject* parent) : ConnectivitySource(parent) {
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) {
        log::info(u"Connectivity", QStringLiteral("No network information backend; assuming a connection"));
    }
    if (QNetworkInformation* information = QNetworkInformation::instance()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this, information] { Q_EMIT kindsChanged(kindsOf(information)); });
    }
}

QStringList SystemConnectivitySource::currentKinds() { return kindsOf(QNetworkInformation::instance()); }

ConnectivityService::ConnectivityService(std::unique_ptr<ConnectivitySource> source, QObject* parent)
    : QObject(parent), _source(source ? std::move(source) : std::make_unique<SystemConnectivitySource>()) {
    connect(_source.get(), &ConnectivitySource::kindsChanged, this, [this](const QStringList& kinds) {
        if (!_disposed) Q_EMIT statusChanged(connectivityStatusOf(kinds));
    });
    // The first check answers on the next turn, like the platform's own
    // asynchronous answer; a failure leaves the stream without a first status.
    QTimer::singleShot(0, this, [this] {
        if (_disposed) return;
        try {
            Q_EMIT statusChanged(checkStatus());
        } catch (const std::exception& error) {
            log::warning(u"Connectivity", QStringLiteral("First check failed: ") + QString::fromUtf8(error.what()));
        }
    });
}

ConnectivityService::~ConnectivityService() = default;

ConnectivityStatus ConnectivityService::checkStatus() { return connectivityStatusOf(_source->currentKinds()); }

void ConnectivityService::dispose() {
    _disposed = true;
    disconnect(_source.get(), nullptr, this, nullptr);
}

}  // namespace quillet
