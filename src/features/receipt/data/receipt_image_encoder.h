#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// What the re-encoding worker receives: a copy of the image bytes, the
// longest edge allowed and the JPEG quality.
struct ReencodeRequest {
    QByteArray bytes;
    int longEdge = 0;
    int quality = 0;
};

// A platform's own JPEG compressor asked for a target size. The desktop has
// none; a platform that has one installs it in the image upload service.
class NativeImageCompressor {
public:
    virtual ~NativeImageCompressor() = default;
    // The JPEG at about that size; throws NativeCompressorUnavailable when
    // this platform cannot do it after all, any other error when it failed.
    virtual QCoro::Task<QByteArray> compressToJpeg(QByteArray bytes, QSize target, int quality) = 0;
};

class NativeCompressorUnavailable : public std::exception {
public:
    const char* what() const noexcept override { return "native image compressor not implemented"; }
};

// Makes the JPEG objects that receipt uploads send: the native compressor
// when the platform has one, else a re-encode on a worker thread that
// applies the EXIF orientation and drops the EXIF data.
class ReceiptImageEncoder {
public:
    static inline const QString kNativeLabel = QStringLiteral("native");
    static inline const QString kFallbackLabel = QStringLiteral("qt_worker");

    explicit ReceiptImageEncoder(std::shared_ptr<NativeImageCompressor> native = nullptr);

    // The JPEG of a file's image reduced to the long edge; none (logged) when
    // the file cannot be read or the image not encoded.
    QCoro::Task<std::optional<QByteArray>> compressFile(QString path, int longEdge, int quality);
    QCoro::Task<std::optional<QByteArray>> compressBytes(QByteArray bytes, int longEdge, int quality);
    // Which encoder made the last bytes ("native" or the fallback's label).
    const QString& lastCompressor() const { return _lastCompressor; }

    // Runs on the worker: decode any known format, turn upright by the EXIF
    // orientation, shrink (never enlarge) to the long edge, encode as JPEG
    // without EXIF. None when the bytes are no image.
    static std::optional<QByteArray> reencodeJpegStrippingExif(const ReencodeRequest& request);
    // The size asked of the native compressor: the long edge held to the
    // limit, the other edge in proportion (at least 1); small images keep theirs.
    static QSize nativeMinDimensionsForLongEdge(int width, int height, int limit);

private:
    std::shared_ptr<NativeImageCompressor> _native;
    QString _lastCompressor = kNativeLabel;
};

}  // namespace quillet
