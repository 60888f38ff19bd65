#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

namespace quillet {

// One arc of the small ring: a fraction of the whole (0 to 1) and its colour.
struct DesktopDonutSlice {
    double value = 0.0;
    QColor colour;
};
using DesktopDonutSlices = std::shared_ptr<const QList<DesktopDonutSlice>>;

// The small ring of the compact category cards. Values are drawn as given
// from twelve o'clock clockwise, never normalised: shares that sum to less
// than one leave the end of the ring empty.
class DesktopMiniDonut : public QWidget {
public:
    explicit DesktopMiniDonut(QWidget* parent = nullptr);

    // Repaints only for another list object, not for an equal copy.
    void setSlices(DesktopDonutSlices slices);
    const DesktopDonutSlices& slices() const { return _slices; }
    int repaintRequests() const { return _repaintRequests; }

    QSize sizeHint() const override { return {120, 120}; }

    static void paintRing(QPainter& painter, const QSizeF& size, const QList<DesktopDonutSlice>& slices);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopDonutSlices _slices;
    int _repaintRequests = 0;
};

}  // namespace quillet
