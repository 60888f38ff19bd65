/*
 * Decodes one picture on a worker and lets the user zoom and drag it. The state behind the view is
 * a zoom factor relative to the fitted size and a pan offset from the page's centre; imageRect
 * turns both into the painted rectangle, and clampPan has to follow changes to either or to the
 * page's size. showPath ends the waiting state with a picture or with the missing label. Mouse
 * handling separates drags from clicks, and a click goes to onTap.
 */
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"

#include "base/fire_and_forget.h"
#include "features/expense_image/data/expense_image_decoder.h"
#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "widgets/progress_spinner.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

namespace quillet {

namespace {

// Pictures are read at twice the screen's size at most: sharp at the first
// zoom steps, and a 12-megapixel photo never sits whole in memory.
QSize decodeBounds(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const QSize logical = screen ? screen->size() : QSize(1920, 1080);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The box is square on the longer edge, so portrait and landscape photos get the same limit.
    // Without a screen, 1920x1080 at ratio 1 gives 3840 by 3840.
    const int edge = int(std::max(logical.width(), logical.height()) * ratio * 2);
    return {edge, edge};
}

constexpr qreal kDragThreshold = 6;

}  // namespace

ExpenseImageViewerPage::ExpenseImageViewerPage(QWidget* parent)
    : QWidget(parent), _spinner(new ProgressSpinner(32, this)), _missingLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("imageViewerPage"));
    _spinner->setObjectName(QStringLiteral("imageViewerPageSpinner"));
    _spinner->setColour(Qt::white);
    _missingLabel->setObjectName(QStringLiteral("imageViewerPageMissing"));
    _missingLabel->setTextFormat(Qt::PlainText);
    _missingLabel->setText(expense_image_texts::notAvailable().current());
    _missingLabel->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    _missingLabel->setAlignment(Qt::AlignCenter);
    _missingLabel->hide();
}

// Raising the generation first also cancels the effect of a decode still running when the new
// answer is that there is no path.
void ExpenseImageViewerPage::showPath(const std::optional<QString>& path) {
    const int generation = ++_generation;
    if (!path) {
        _waiting = false;
        _missing = true;
        _spinner->hide();
        _missingLabel->show();
        update();
        return;
    }
    const QSize bounds = decodeBounds(this);
    QPointer<ExpenseImageViewerPage> self(this);
    fireAndForget([](QPointer<ExpenseImageViewerPage> page, QString file, QSize size, int asked) -> QCoro::Task<void> {
        QImage image = co_await ExpenseImageDecoder::decodeFittingOnWorker(file, size);
        if (!page || page->_generation != asked) co_return;
        page->_waiting = false;
        page->_spinner->hide();
        page->_image = std::move(image);
        // A file that exists but cannot be decoded yields a null image and ends in the same
        // missing state as no path.
        page->_missing = page->_image.isNull();
        page->_missingLabel->setVisible(page->_missing);
        page->update();
    }(self, *path, bounds, generation), QStringLiteral("ExpenseImage"));
}

// The icon is kept as a bare pointer and is not owned, so it has to outlive the page.
void ExpenseImageViewerPage::setOverlay(std::optional<ExpenseShareOverlayInfo> info, const QImage* brandIcon) {
    _overlay = std::move(info);
    _brandIcon = brandIcon;
    update();
}

void ExpenseImageViewerPage::setOverlayOpacity(qreal opacity) {
    _overlayOpacity = opacity;
    // The viewer calls this on all its pages at each step of the bars' fade; without an overlay
    // there is nothing to repaint.
    if (_overlay) update();
}

// With no pan the picture's centre lies on the page's centre, so zooming grows it evenly to all
// sides.
QRectF ExpenseImageViewerPage::imageRect() const {
    if (_image.isNull()) return {};
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * _zoom;
    const QPointF centre = QRectF(rect()).center() + _pan;
    return {centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

// Lets the picture move just until its edge meets the page's edge; an axis on which it fits stays
// centred. A 4000x2000 image on a 1000x800 page is fitted to 1000x500; at zoom 2 it is 2000x1000,
// so x may move by 500 and y by 100 either way.
void ExpenseImageViewerPage::clampPan() {
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * _zoom;
    const qreal maxX = std::max(0.0, (fitted.width() - width()) / 2);
    const qreal maxY = std::max(0.0, (fitted.height() - height()) / 2);
    _pan.setX(std::clamp(_pan.x(), -maxX, maxX));
    _pan.setY(std::clamp(_pan.y(), -maxY, maxY));
}

void ExpenseImageViewerPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (_image.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = imageRect();
    painter.drawImage(target, _image);
    if (_overlay && _overlayOpacity > 0) {
        painter.setOpacity(_overlayOpacity);
        // The band is laid out in the picture's own rectangle, so it moves and scales with zoom
        // and pan.
        painter.translate(target.topLeft());
        ExpenseImageShareRenderer::paintOverlay(painter, target.size(), *_overlay, _brandIcon);
    }
}

void ExpenseImageViewerPage::resizeEvent(QResizeEvent*) {
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _missingLabel->setGeometry(rect());
    clampPan();
}

// The minimum must not exceed the maximum, as std::clamp requires.
void ExpenseImageViewerPage::setZoomRange(qreal minimum, qreal maximum) {
    _minZoom = minimum;
    _maxZoom = maximum;
    _zoom = std::clamp(_zoom, _minZoom, _maxZoom);
    clampPan();
    update();
}

void ExpenseImageViewerPage::zoomBy(qreal notches) {
    if (_image.isNull()) return;
    // Steps multiply, so zooming in and out by the same notches returns to the start unless a
    // bound was met. From 1.0, seven notches give about 4.77 and the eighth, 5.96, is cut to 5.
    _zoom = std::clamp(_zoom * std::pow(1.25, notches), _minZoom, _maxZoom);
    if (_zoom <= 1.0) _pan = {};
    clampPan();
    update();
}

// A QLabel holds either text or a pixmap, so this replaces the not-available text.
void ExpenseImageViewerPage::setMissingPixmap(const QPixmap& pixmap) { _missingLabel->setPixmap(pixmap); }

void ExpenseImageViewerPage::wheelEvent(QWheelEvent* event) {
    if (_image.isNull()) return;
    // Qt reports 120 for a standard wheel notch; finer devices send less, so 60 zooms by half a
    // notch.
    zoomBy(event->angleDelta().y() / 120.0);
    event->accept();
}

void ExpenseImageViewerPage::mousePressEvent(QMouseEvent* event) {
    _pressAt = event->position();
    _panAtPress = _pan;
    _dragged = false;
}

void ExpenseImageViewerPage::mouseMoveEvent(QMouseEvent* event) {
    const QPointF moved = event->position() - _pressAt;
    // A movement of (3, 2) sums to 5 and still counts as a click; (4, 3) sums to 7 and starts a
    // drag. Once started, it stays a drag even if the pointer returns to the press point, so the
    // release does not toggle the bars.
    if (!_dragged && moved.manhattanLength() < kDragThreshold) return;
    _dragged = true;
    if (_zoom > 1.0) {
        // Counted from the pan at the press and not from the last move, so the picture follows the
        // pointer again at the right place after it was held back at an edge.
        _pan = _panAtPress + moved;
        clampPan();
        update();
    }
}

void ExpenseImageViewerPage::mouseReleaseEvent(QMouseEvent*) {
    if (!_dragged && onTap) onTap();
}

}  // namespace quillet
