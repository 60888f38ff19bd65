/*
 * Shows one picture, cropped to fill a rounded box, and reports clicks on it. loadFile decodes on
 * a worker and hands the result to setImage; a generation counter makes sure that the latest
 * request wins when several overlap. Painting is split in two: paintEvent draws the placeholder,
 * then the static paintPicture draws the picture and the "+n" veil, so that other painters can use
 * the same look without a widget.
 */
#include "features/expense_image/presentation/widgets/expense_image_tile.h"

#include "base/fire_and_forget.h"
#include "features/expense_image/data/expense_image_decoder.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace quillet {

ExpenseImageTile::ExpenseImageTile(QSize size, int radius, QWidget* parent)
    : QWidget(parent), _size(size), _radius(radius) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

// Each call raises the generation, which makes the results of earlier calls stale. The previous
// picture stays on screen until the new one is decoded.
void ExpenseImageTile::loadFile(const QString& path, int decodeWidth) {
    const int generation = ++_generation;
    _loading = true;
    QPointer<ExpenseImageTile> self(this);
    // The lambda captures nothing and takes its values as parameters: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    fireAndForget([](QPointer<ExpenseImageTile> tile, QString file, int width, int asked) -> QCoro::Task<void> {
        QImage image = co_await ExpenseImageDecoder::decodeAtWidthOnWorker(file, width);
        // The tile may have been destroyed or asked for another file during the decode. A stale
        // result leaves _loading alone because the newer request still owns it.
        if (!tile || tile->_generation != asked) co_return;
        tile->_loading = false;
        tile->setImage(image);
        // Also emitted when decoding gave a null image, so a listener has to ask hasImage() to
        // tell the two apart.
        Q_EMIT tile->loaded();
    }(self, path, decodeWidth, generation), QStringLiteral("ExpenseImage"));
}

void ExpenseImageTile::setImage(const QImage& image) {
    _image = image;
    update();
}

void ExpenseImageTile::setPlaceholderIcon(const QString& iconName) {
    _placeholderIcon = iconName;
    update();
}

void ExpenseImageTile::setMoreCount(int count) {
    _moreCount = count;
    update();
}

// The painter may belong to a delegate that goes on drawing, so its clip, font and pen are
// restored at the end.
void ExpenseImageTile::paintPicture(QPainter& painter, const QRect& box, const QImage& image, int radius, int moreCount) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(box), radius, radius);
    painter.setClipPath(rounded);
    if (!image.isNull()) {
        // Cropped to fill: the picture's middle part at the box's shape.
        const QSizeF source = QSizeF(box.size()).scaled(QSizeF(image.size()), Qt::KeepAspectRatio);
        // The source is the largest area of the box's shape that fits in the image, centred. A
        // 60x60 box and a 4000x3000 image give a 3000x3000 source starting at (500, 0).
        const QRectF crop(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2), source);
        painter.drawImage(QRectF(box), image, crop);
    }
    if (moreCount > 0) {
        painter.fillRect(box, QColor(0, 0, 0, int(255 * 0.45)));
        QFont font = painter.font();
        font.setPixelSize(16);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("+%1").arg(moreCount));
    }
    painter.restore();
}

void ExpenseImageTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_image.isNull() && !_placeholderIcon.isEmpty()) {
        const AppColors& colours = AppColors::of(this);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), _radius, _radius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(box, colours.surfaceMuted);
        painter.setFont(IconFont::font(std::min(width(), height()) / 3));
        painter.setPen(colours.textHint);
        painter.drawText(rect(), Qt::AlignCenter, IconFont::glyph(_placeholderIcon));
    }
    // Runs after the placeholder too: with a null image it adds just the veil, and draws nothing
    // when the count is 0.
    paintPicture(painter, rect(), _image, _radius, _moreCount);
}

// A press that is dragged off the tile before release does not count as a click.
void ExpenseImageTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

}  // namespace quillet
