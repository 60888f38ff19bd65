#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillet {

// Decodes receipt photos and photo memos for display, at the size they are
// shown rather than at full resolution: a 12-megapixel JPEG read at a tile's
// width lets the decoder skip most of its work. The file's orientation is
// applied. A file that cannot be read gives a null image.
class ExpenseImageDecoder {
public:
    // At `width` pixels wide (never larger than the picture itself).
    static QImage decodeAtWidth(const QString& path, int width);
    // Fitting inside `bounds` (never larger than the picture itself).
    static QImage decodeFitting(const QString& path, const QSize& bounds);

    // The same on a worker of the global thread pool, so that the window
    // keeps drawing while a large photo is read.
    static QCoro::Task<QImage> decodeAtWidthOnWorker(QString path, int width);
    static QCoro::Task<QImage> decodeFittingOnWorker(QString path, QSize bounds);
};

}  // namespace quillet
