/*
 * Compares BoxDecoration::paint with a plain reference drawing, pixel by pixel. Each case is
 * painted twice onto equal images, once by the decoration and once by paintBoxAsOneShape, and the
 * two must match exactly. The cases run on a light and a dark ground, because see-through colours
 * and antialiased edges mix with what lies below.
 */
#include "widgets/box_decoration.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The box as one antialiased rounded shape: how a decoration was always painted.
void paintBoxAsOneShape(QPainter& painter, const BoxDecoration& decoration, const QRectF& box) {
    // The state is saved and restored so that the pen, brush and hint set here don't stay on the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(decoration.color);
    QRectF shape = box;
    if (decoration.borderColor) {
        // A pen is centred on its path, so the shape shrinks by half the line to keep the outline
        // inside the box: a 2 wide line turns the box at (3, 4) of 120 x 50 into (4, 5) of 118 x
        // 48. The corner radius isn't reduced.
        const qreal half = decoration.borderWidth / 2;
        painter.setPen(QPen(*decoration.borderColor, decoration.borderWidth));
        shape = box.adjusted(half, half, -half, -half);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(shape, decoration.borderRadius, decoration.borderRadius);
    painter.restore();
}

// However a decoration paints itself, it paints the pixels of the one
// rounded shape: cards with outlines, see-through fills and outlines, small
// and fractional corners, boxes off whole pixels, moved painters, boxes too
// small for their corners, and screens scaled by whole and partial steps, on
// light and dark grounds.
TEST(BoxDecorationTest, PaintsThePixelsOfTheRoundedShape) {
    struct Case {
        const char* name;
        BoxDecoration decoration;
        QRectF box;
        // Shift of the painter before the box is drawn, in logical units.
        QPointF moved;
        qreal screenScale = 1;
    };
    const QColor line(0xdd, 0xe1, 0xe6);
    // Cases that stand at a limit: the 30 wide box can't hold two corners of 16, which need 32,
    // and the box with square corners is just 1 high. Scaled screens use smaller boxes, because
    // the image keeps its 340 x 180 device pixels: at 200 % that leaves 170 x 90 logical units,
    // and the box ends at (160, 78).
    const Case cases[] = {
        {"card with outline", {QColor(0xff, 0xff, 0xff), 16, line}, QRectF(10, 8, 300, 140), {}},
        {"card moved", {QColor(0x1e, 0x22, 0x28), 16, line}, QRectF(0, 0, 290, 120), QPointF(17, 23)},
        {"filled, no outline", {QColor(0x6c, 0x5c, 0xe7), 2}, QRectF(4, 6, 10, 10), {}},
        {"see-through fill", {QColor(255, 179, 0, 36), 12, line}, QRectF(5, 5, 200, 60), {}},
        {"see-through outline", {QColor(0xff, 0xff, 0xff), 12, QColor(0, 0, 0, 90)}, QRectF(5, 5, 200, 60), {}},
        {"fractional corner", {QColor(0x33, 0x99, 0x66), 7.5, line}, QRectF(3, 4, 120, 50), {}},
        {"thick outline", {QColor(0xff, 0xff, 0xff), 10, line, 2}, QRectF(3, 4, 120, 50), {}},
        {"off whole pixels", {QColor(0xff, 0xff, 0xff), 16, line}, QRectF(3.5, 4.25, 200, 80), {}},
        {"moved by a fraction", {QColor(0xff, 0xff, 0xff), 16, line}, QRectF(0, 0, 200, 80), QPointF(0.5, 1)},
        {"smaller than its corners", {QColor(0xff, 0xff, 0xff), 16, line}, QRectF(2, 2, 30, 60), {}},
        {"square corners", {QColor(0xee, 0xee, 0xee), 0, line}, QRectF(2, 2, 100, 1), {}},
        {"card on a 200 % screen", {QColor(0xff, 0xff, 0xff), 16, line}, QRectF(10, 8, 150, 70), {}, 2},
        {"card on a 125 % screen", {QColor(0xff, 0xff, 0xff), 16, line}, QRectF(10, 8, 150, 70), {}, 1.25},
        {"card on a 150 % screen", {QColor(0x1e, 0x22, 0x28), 12, line}, QRectF(7, 5, 160, 60), {}, 1.5},
    };
    for (const QColor& ground : {QColor(0xf7, 0xf8, 0xfa), QColor(0x12, 0x14, 0x18)}) {
        for (const Case& c : cases) {
            // Names the case and ground in a failure, since the comparison itself only says true
            // or false.
            SCOPED_TRACE(testing::Message() << c.name << " on " << ground.name().toStdString());
            QImage byParts(QSize(340, 180), QImage::Format_ARGB32_Premultiplied);
            byParts.setDevicePixelRatio(c.screenScale);
            byParts.fill(ground);
            // Copied after the scale and ground are set, so both images start out the same;
            // painting on one detaches it from the other.
            QImage oneShape = byParts;
            {
                // The inner scope ends the painter before the images are compared.
                QPainter painter(&byParts);
                painter.translate(c.moved);
                c.decoration.paint(painter, c.box);
            }
            {
                QPainter painter(&oneShape);
                painter.translate(c.moved);
                paintBoxAsOneShape(painter, c.decoration, c.box);
            }
            // No tolerance: one differing pixel fails the case.
            EXPECT_TRUE(byParts == oneShape);
        }
    }
}

}  // namespace
}  // namespace quillet
