/*
 * Reads a picture file into a QImage, shrunk while it is decoded instead of afterwards. Both
 * synchronous decoders go through decodeScaled and differ just in the callback that turns the
 * upright size into a wanted size. The worker variants wrap the matching synchronous call in a
 * closure, run it on the global thread pool and await its future.
 */
#include "features/expense_image/data/expense_image_decoder.h"

#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <functional>

namespace quillet {

namespace {

// The picture's size as shown, with its orientation applied.
QSize orientedSize(QImageReader& reader) {
    QSize size = reader.size();
    // The Rotate90 bit is also set in the 270-degree and the mirrored quarter-turn values, so this
    // one test covers each turn that swaps width and height.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    return size;
}

QImage decodeScaled(const QString& path, const std::function<QSize(QSize)>& target) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = orientedSize(reader);
    // A format that cannot tell its size beforehand skips the scaling and is read at full size.
    if (full.isValid()) {
        QSize wanted = target(full);
        if (wanted.width() < full.width()) {
            // The reader scales before it rotates.
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) wanted.transpose();
            reader.setScaledSize(wanted);
        }
    }
    return reader.read();
}

QCoro::Task<QImage> onWorker(std::function<QImage()> work) {
    // QPromise can only be moved, while the pool's std::function needs a copyable closure, hence
    // the shared pointer.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work] {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

}  // namespace

QImage ExpenseImageDecoder::decodeAtWidth(const QString& path, int width) {
    return decodeScaled(path, [width](QSize full) {
        if (width <= 0 || width >= full.width()) return full;
        // A 4000x3000 picture at width 300 gives 3000 * 300 / 4000 = 225; the floor of 1 keeps a
        // very flat panorama from getting height 0.
        const int height = std::max(1, int(std::llround(double(full.height()) * width / full.width())));
        return QSize(width, height);
    });
}

QImage ExpenseImageDecoder::decodeFitting(const QString& path, const QSize& bounds) {
    return decodeScaled(path, [bounds](QSize full) {
        if (bounds.isEmpty() || (full.width() <= bounds.width() && full.height() <= bounds.height())) return full;
        // 4000x3000 in bounds of 800x800 becomes 800x600.
        return full.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    });
}

QCoro::Task<QImage> ExpenseImageDecoder::decodeAtWidthOnWorker(QString path, int width) {
    std::function<QImage()> work = [path, width] { return decodeAtWidth(path, width); };
    QImage image = co_await onWorker(std::move(work));
    co_return image;
}

QCoro::Task<QImage> ExpenseImageDecoder::decodeFittingOnWorker(QString path, QSize bounds) {
    std::function<QImage()> work = [path, bounds] { return decodeFitting(path, bounds); };
    QImage image = co_await onWorker(std::move(work));
    co_return image;
}

}  // namespace quillet
