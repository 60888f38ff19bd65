/*
 * Downloads one picture at a time and reports it through signals. _reply marks the current fetch:
 * handlers of a reply that is no longer current stay silent, so starting a new load never delivers
 * the replaced reply's picture.
 */
#include "widgets/network_image_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace quillet {

NetworkImageLoader::NetworkImageLoader(qint64 maxBytes, QObject* parent) : QObject(parent), _maxBytes(maxBytes) {}

NetworkImageLoader::~NetworkImageLoader() { cancel(); }

bool NetworkImageLoader::isWebAddress(const QString& address) {
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void NetworkImageLoader::cancel() {
    if (!_reply) return;
    QNetworkReply* reply = _reply;
    // Cleared before abort(), which emits the reply's finished signal at once; the handler then
    // sees a stale reply and reports nothing.
    _reply = nullptr;
    reply->abort();
}

void NetworkImageLoader::load(const QString& address) {
    cancel();
    if (!isWebAddress(address)) {
        // Answered on the next turn, as a fetch would be.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(QImage()); });
        return;
    }
    if (!_network) _network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(address.trimmed()));
    request.setTransferTimeout(15'000);
    request.setMaximumRedirectsAllowed(3);
    // A redirect may not turn an https address into a plain one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = _network->get(request);
    _reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // Stops as soon as either the announced or the received size passes the limit. _reply
        // stays set here, so the abort still ends in finished() with a null image.
        if (received > _maxBytes || total > _maxBytes) {
            reply->abort();
            return;
        }
        if (reply == _reply) Q_EMIT progress(received, total > 0 ? total : -1);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Scheduled before the stale check so that dropped replies are freed too.
        reply->deleteLater();
        if (reply != _reply) return;
        // Cleared before emitting, so a slot sees isLoading() false and may call load() again.
        _reply = nullptr;
        QImage image;
        if (reply->error() == QNetworkReply::NoError) image = QImage::fromData(reply->readAll());
        Q_EMIT finished(image);
    });
}

}  // namespace quillet
