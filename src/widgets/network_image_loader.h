#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet {

// Fetches one picture from a web address. Only http and https are read: a
// `file:`, `data:` or other address from outside never touches the disk or
// the network. A failure (refused address, network error, too large, not an
// image) ends with a null image.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    explicit NetworkImageLoader(qint64 maxBytes, QObject* parent = nullptr);
    ~NetworkImageLoader() override;

    static bool isWebAddress(const QString& address);

    // Starts a new fetch, dropping the one under way.
    void load(const QString& address);
    void cancel();
    bool isLoading() const { return !_reply.isNull(); }

Q_SIGNALS:
    // total is -1 while the size is unknown.
    void progress(qint64 received, qint64 total);
    void finished(const QImage& image);

private:
    qint64 _maxBytes;
    QNetworkAccessManager* _network = nullptr;
    QPointer<QNetworkReply> _reply;
};

}  // namespace quillet
