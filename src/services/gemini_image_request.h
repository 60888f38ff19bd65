#pragma once

#include <QByteArray>
#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The body of an image request to the AI proxy: the request's JSON text with
// the picture in it as Base64. A receipt of 10 MB is 13 MB of Base64, and
// reading, encoding and copying that into the JSON text would hold the
// window up, so the application writes it on a worker.
class GeminiImageRequest {
public:
    struct Body {
        QByteArray json;
        qint64 imageBytes = 0;
    };

    // `bodyWithoutImage` is the request written with "image":"" where the
    // picture goes. Throws Error when the file cannot be read.
    static Body build(const QString& imagePath, const QByteArray& bodyWithoutImage);
    // The same on the global thread pool; the caller's thread stays free.
    static QCoro::Task<Body> buildOnWorker(QString imagePath, QByteArray bodyWithoutImage);
};

}  // namespace quillet
