#pragma once

#include "features/expense_image/domain/expense_image_share_renderer.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

class ProgressSpinner;

// One page of the image viewer: a white spinner while the picture's path is
// looked up and read, the not-available text when there is none, else the
// picture fitted to the page, zoomed by the wheel up to five times and moved
// by dragging. A click that is not a drag toggles the viewer's bars.
class ExpenseImageViewerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMaxZoom = 5.0;

    explicit ExpenseImageViewerPage(QWidget* parent = nullptr);

    // The lookup gave this path (none: the picture cannot be had).
    void showPath(const std::optional<QString>& path);
    bool isWaiting() const { return _waiting; }
    bool isMissing() const { return _missing; }
    bool hasImage() const { return !_image.isNull(); }
    qreal zoom() const { return _zoom; }
    // The wheel's zoom bounds (1 to kMaxZoom unless set).
    void setZoomRange(qreal minimum, qreal maximum);
    // Zooms as that many wheel notches would (negative: out).
    void zoomBy(qreal notches);
    // Shown in place of the not-available text when there is no picture.
    void setMissingPixmap(const QPixmap& pixmap);

    // The band that sharing would stamp, drawn over the picture at an opacity.
    void setOverlay(std::optional<ExpenseShareOverlayInfo> info, const QImage* brandIcon);
    void setOverlayOpacity(qreal opacity);

    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF imageRect() const;
    void clampPan();

    ProgressSpinner* _spinner;
    QLabel* _missingLabel;
    QImage _image;
    bool _waiting = true;
    bool _missing = false;
    int _generation = 0;
    qreal _zoom = 1.0;
    qreal _minZoom = 1.0;
    qreal _maxZoom = kMaxZoom;
    QPointF _pan;
    QPointF _pressAt;
    QPointF _panAtPress;
    bool _dragged = false;
    std::optional<ExpenseShareOverlayInfo> _overlay;
    const QImage* _brandIcon = nullptr;
    qreal _overlayOpacity = 1.0;
};

}  // namespace quillet
