#pragma once

#include <QListView>

#include <functional>

class QTimer;

namespace quillet {

class CategoryRowsModel;

// A category management list: bands, tiles with their icon on a rounded
// square, the name (elided) and a "more" button, hints and blank space.
// A click on a tile reports it, a click on its "more" button reports that;
// a long press on a reorderable tile picks it up, and releasing it over
// another place among the reorderable tiles reports the move.
class CategoryTileList : public QListView {
public:
    explicit CategoryTileList(CategoryRowsModel* model, QWidget* parent = nullptr);

    std::function<void(int row)> onTap;
    std::function<void(int row, const QPoint& globalPos)> onMore;
    // Model rows: the picked tile and the reorderable tile it lands before
    // (or the row after the last reorderable one).
    std::function<void(int fromRow, int slotRow)> onReorder;

    // The "more" button of a tile row, in viewport coordinates.
    QRect moreRect(int row) const;
    static constexpr int kLongPressMs = 400;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int slotAt(const QPoint& point) const;
    bool reorderable(int row) const;

    CategoryRowsModel* _model;
    QTimer* _longPress;
    int _pressRow = -1;
    int _dragRow = -1;
    int _slot = -1;
};

}  // namespace quillet
