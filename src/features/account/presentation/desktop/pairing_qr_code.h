#pragma once

#include <QImage>
#include <QWidget>

namespace quillet {

// The QR code the phone scans to pair: the code's modules drawn on a white
// square, with the white border as the quiet zone.
class PairingQrCode : public QWidget {
public:
    explicit PairingQrCode(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return _text; }

    // The code of `text` drawn `codeSide` pixels wide, centred on a white
    // square of `squareSide`. A text that cannot be encoded gives the white
    // square alone.
    static QImage render(const QString& text, int codeSide = kCodeSide, int squareSide = kSquareSide);

    static constexpr int kCodeSide = 164;
    static constexpr int kSquareSide = 180;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QImage _image;
};

}  // namespace quillet
