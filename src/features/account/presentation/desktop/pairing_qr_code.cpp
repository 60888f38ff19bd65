/*
 * Encodes a text once, at construction, into an image that every later paint only copies to the
 * screen.
 */
#include "features/account/presentation/desktop/pairing_qr_code.h"

#include "base/log.h"

#include <QPainter>
#include <QtMath>

#include <qrencode.h>

#include <memory>

namespace quillet {

PairingQrCode::PairingQrCode(const QString& text, QWidget* parent)
    : QWidget(parent), _text(text), _image(render(text)) {
    setFixedSize(kSquareSide, kSquareSide);
}

QImage PairingQrCode::render(const QString& text, int codeSide, int squareSide) {
    QImage image(squareSide, squareSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QByteArray utf8 = text.toUtf8();
    // The deleter frees the code on both returns. Version 0 lets libqrencode pick the smallest
    // symbol that holds the text.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        log::warning(QStringLiteral("PairingQrCode"), QStringLiteral("QR encoding failed"));
        return image;
    }
    const int modules = code->width;
    // The side is usually fractional. With 25 modules in 164 pixels it is 6.56 and the origin 8,
    // so the first module spans 8 to 15 and the second 15 to 21.
    const qreal moduleSide = static_cast<qreal>(codeSide) / modules;
    const qreal origin = (squareSide - codeSide) / 2.0;
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit says whether a module is black; the higher bits describe what
            // kind of module it is.
            if (!(code->data[y * modules + x] & 1)) continue;
            // Edges rounded to whole pixels, so neighbouring modules meet
            // without grey seams.
            const int left = qFloor(origin + x * moduleSide + 0.5);
            const int top = qFloor(origin + y * moduleSide + 0.5);
            const int right = qFloor(origin + (x + 1) * moduleSide + 0.5);
            const int bottom = qFloor(origin + (y + 1) * moduleSide + 0.5);
            painter.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
        }
    }
    return image;
}

void PairingQrCode::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), _image);
}

}  // namespace quillet
