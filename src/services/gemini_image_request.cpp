/*
 * Splices a picture as Base64 into an already written JSON request. build() works on the calling
 * thread; buildOnWorker() runs it on the global pool and brings its result or exception back
 * through a promise.
 */
#include "services/gemini_image_request.h"

#include "base/error.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

GeminiImageRequest::Body GeminiImageRequest::build(const QString& imagePath, const QByteArray& bodyWithoutImage) {
    // Quotes inside JSON strings are escaped, so this matches only a real empty image member,
    // written without blanks.
    static const QByteArray marker = QByteArrayLiteral("\"image\":\"\"");
    const qsizetype at = bodyWithoutImage.indexOf(marker);
    if (at < 0) throw Error(QStringLiteral("The image request has no place for the image"));
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Cannot read the image file: ") + file.errorString());

    Body body;
    QByteArray base64;
    {
        const QByteArray bytes = file.readAll();
        body.imageBytes = bytes.size();
        base64 = bytes.toBase64();
    }
    // The Base64 alphabet needs no escaping in a JSON string, so the picture
    // goes between the empty string's quotes as it is.
    const qsizetype valueStart = at + marker.size() - 1;
    body.json.reserve(bodyWithoutImage.size() + base64.size());
    // With the marker at 20, valueStart is 29, the closing quote: the first 29 bytes end with the
    // opening one.
    body.json.append(bodyWithoutImage.constData(), valueStart);
    body.json.append(base64);
    base64 = QByteArray();
    body.json.append(bodyWithoutImage.constData() + valueStart, bodyWithoutImage.size() - valueStart);
    return body;
}

QCoro::Task<GeminiImageRequest::Body> GeminiImageRequest::buildOnWorker(QString imagePath, QByteArray bodyWithoutImage) {
    auto promise = std::make_shared<QPromise<Body>>();
    QFuture<Body> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, imagePath, bodyWithoutImage] {
        try {
            promise->addResult(build(imagePath, bodyWithoutImage));
        } catch (...) {
            // Stored in the promise, the exception is raised again at the co_await below instead
            // of escaping a pool thread.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

}  // namespace quillet
