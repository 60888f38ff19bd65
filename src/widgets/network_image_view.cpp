/*
 * Shows a downloaded picture in a widget whose height follows its loading state. setAddress()
 * starts the loader, whose signals update the fraction or store the image and move the state to
 * loaded or failed. Each state change goes through setState(), which keeps the spinner, the layout
 * and the painting in step.
 */
#include "widgets/network_image_view.h"

#include "theme/app_colors.h"
#include "widgets/network_image_loader.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace quillet {

NetworkImageView::NetworkImageView(int maxHeight, bool showsProgress, QWidget* parent)
    : QWidget(parent), _maxHeight(maxHeight), _showsProgress(showsProgress), _loader(new NetworkImageLoader(kMaxImageBytes, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(_loader, &NetworkImageLoader::progress, this, [this](qint64 received, qint64 total) {
        _fraction = total > 0 ? qreal(received) / qreal(total) : -1;
        update();
    });
    connect(_loader, &NetworkImageLoader::finished, this, [this](const QImage& image) {
        _image = image;
        setState(image.isNull() ? State::failed : State::loaded);
    });
    // The ring turns on animation time, and only while a picture loads.
    _spinner = new QVariantAnimation(this);
    _spinner->setStartValue(0);
    _spinner->setEndValue(360);
    _spinner->setDuration(1000);
    _spinner->setLoopCount(-1);
    connect(_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _spin = value.toInt();
        update();
    });
}

void NetworkImageView::setAddress(const QString& address) {
    // Drops the previous picture and fraction at once, so neither is reported while the new
    // address loads.
    _image = QImage();
    _fraction = -1;
    setState(State::loading);
    _loader->load(address);
}

void NetworkImageView::setState(State state) {
    _state = state;
    if (state == State::loading && _showsProgress) _spinner->start();
    else _spinner->stop();
    // The wanted height depends on the state, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize NetworkImageView::sizeHint() const { return {320, heightForWidth(320)}; }

int NetworkImageView::heightForWidth(int width) const {
    if (_state == State::loading) return _showsProgress ? kProgressHeight : 0;
    if (_state != State::loaded || _image.isNull() || _image.width() < 1) return 0;
    // Scales the height with the width up to the cap: a 1600x900 picture at width 320 wants 180,
    // or 150 if _maxHeight is 150.
    return std::min(_maxHeight, int(qreal(width) * _image.height() / _image.width()));
}

void NetworkImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_state == State::loaded && !_image.isNull()) {
        // Fits the whole picture and centres it. In a 320x150 view, a 1600x900 picture becomes
        // 266x150 with its left edge at 27.
        const QSize fitted = _image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (_cornerRadius > 0) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(target), _cornerRadius, _cornerRadius);
            painter.setClipPath(clip);
        }
        painter.drawImage(target, _image);
        return;
    }
    if (_state != State::loading || !_showsProgress) return;
    const int diameter = 36;
    const QRectF ring((width() - diameter) / 2.0, (height() - diameter) / 2.0, diameter, diameter);
    QPen track(AppColors::of(this).divider, 3);
    painter.setPen(track);
    painter.drawEllipse(ring);
    QPen arc(AppColors::primary, 3, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one starts
    // at twelve and a negative span runs clockwise: a fraction of 0.5 gives -2880, half the ring.
    if (_fraction >= 0) painter.drawArc(ring, 90 * 16, -int(std::clamp(_fraction, 0.0, 1.0) * 360 * 16));
    else painter.drawArc(ring, -_spin * 16, 90 * 16);
}

}  // namespace quillet
