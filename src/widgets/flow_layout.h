#pragma once

#include <QLayout>
#include <QList>

namespace quillet {

// Lays its items left to right and starts a new line when the next one
// would not fit, with fixed gaps between items and between lines.
class FlowLayout : public QLayout {
public:
    // `lineSpacing` below 0 takes `spacing` between lines too.
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int lineSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;
    QList<QLayoutItem*> _items;
    int _gap;
    int _lineGap;
};

}  // namespace quillet
