#pragma once

#include <QList>
#include <QWidget>

namespace quillet {

// Lays out the category cells of an entry form as a grid that fits its
// width: width / 120 columns (at least 3), cells 2.3 times as wide as high
// (taller when the text is scaled up), 10 apart. The grid is exactly as high
// as its rows and never scrolls by itself; the form around it does.
class CategorySelectGrid : public QWidget {
public:
    explicit CategorySelectGrid(const QList<QWidget*>& cells = {}, QWidget* parent = nullptr);

    static constexpr int kSpacing = 10;
    static constexpr double kCellAspect = 2.3;

    // Replaces the cells; the old ones are deleted.
    void setCells(const QList<QWidget*>& cells);
    const QList<QWidget*>& cells() const { return _cells; }

    // The text-size factor of the entry rows (entryFieldScaleFactor).
    void setTextScaleFactor(double factor);
    double textScaleFactor() const { return _textScaleFactor; }

    int columnCount() const;
    QSizeF cellSize(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCells();

    QList<QWidget*> _cells;
    double _textScaleFactor = 1.0;
};

}  // namespace quillet
