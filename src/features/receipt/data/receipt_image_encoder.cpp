#include "features/receipt/data/receipt_image_encoder.h"

#include "base/log.h"
#include "base/result.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

constexpr auto kReceiptImageEncoderTag = u"ExpenseImage";

// Runs the re-encode on the global thread pool; the future ends with its result.
QFuture<std::optional<QByteArray>> reencodeOnWorker(ReencodeRequest request) {
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, request = std::move(request)] {
        try {
            promise->addResult(ReceiptImageEncoder::reencodeJpegStrippingExif(request));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

int heldBetween(double value, int limit) { return std::clamp(static_cast<int>(std::llround(value)), 1, limit); }

}  // namespace

ReceiptImageEncoder::ReceiptImageEncoder(std::shared_ptr<NativeImageCompressor> native) : _native(std::move(native)) {}

QSize ReceiptImageEncoder::nativeMinDimensionsForLongEdge(int width, int height, int limit) {
    if (limit >= std::max(width, height)) return {width, height};
    if (width < height) return {heldBetween(double(width) * limit / height, limit), limit};
    return {limit, heldBetween(double(height) * limit / width, limit)};
}

std::optional<QByteArray> ReceiptImageEncoder::reencodeJpegStrippingExif(const ReencodeRequest& request) {
    QByteArray bytes = request.bytes;
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Applies the EXIF orientation to the pixels; the decoded image carries
    // no EXIF, so nothing of it reaches the encoded file.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    const int longEdge = std::max(image.width(), image.height());
    if (request.longEdge < longEdge) {
        image = image.width() < image.height()
                    ? image.scaledToHeight(request.longEdge, Qt::SmoothTransformation)
                    : image.scaledToWidth(request.longEdge, Qt::SmoothTransformation);
    }
    // Comments and descriptions of the photo would be written back as
    // markers: the pixels are taken over without any of its metadata.
    image = QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format()).copy();
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(request.quality);
    if (!writer.write(image)) return std::nullopt;
    return encoded;
}

QCoro::Task<std::optional<QByteArray>> ReceiptImageEncoder::compressFile(QString path, int longEdge, int quality) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log::warning(kReceiptImageEncoderTag, QStringLiteral("compress failed: ") + file.errorString());
        co_return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        log::warning(kReceiptImageEncoderTag, QStringLiteral("compress failed: ") + file.errorString());
        co_return std::nullopt;
    }
    std::optional<QByteArray> compressed = co_await compressBytes(std::move(bytes), longEdge, quality);
    co_return compressed;
}

QCoro::Task<std::optional<QByteArray>> ReceiptImageEncoder::compressBytes(QByteArray bytes, int longEdge, int quality) {
    _lastCompressor = kNativeLabel;
    bool fallback = !_native;
    QString failure;
    if (_native) {
        // Only the header is read for the target size; the pixels stay packed.
        QBuffer header(&bytes);
        header.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&header).size();
        const QSize target = size.width() > 0 && size.height() > 0
                                 ? nativeMinDimensionsForLongEdge(size.width(), size.height(), longEdge)
                                 : QSize(longEdge, longEdge);
        try {
            QByteArray compressed = co_await _native->compressToJpeg(bytes, target, quality);
            co_return compressed;
        } catch (const NativeCompressorUnavailable&) {
            fallback = true;
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
    }
    if (!fallback) {
        log::warning(kReceiptImageEncoderTag, QStringLiteral("compress failed: ") + failure);
        co_return std::nullopt;
    }
    _lastCompressor = kFallbackLabel;
    try {
        // The worker gets its own copy of the bytes and hands back the result.
        // Request and future are locals: GCC 12 destroys a temporary of a
        // co_await expression twice.
        ReencodeRequest request{bytes, longEdge, quality};
        QFuture<std::optional<QByteArray>> running = reencodeOnWorker(std::move(request));
        std::optional<QByteArray> encoded = co_await running;
        co_return encoded;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kReceiptImageEncoderTag, QStringLiteral("fallback re-encode failed: ") + failure);
    co_return std::nullopt;
}

}  // namespace quillet
