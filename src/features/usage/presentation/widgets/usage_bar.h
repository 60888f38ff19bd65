#pragma once

#include <QColor>
#include <QWidget>

namespace quillet {

// A thin rounded bar filled from the left to a fraction of its width.
class UsageBar : public QWidget {
public:
    explicit UsageBar(QWidget* parent = nullptr);

    void setFill(qreal fraction, const QColor& colour);
    qreal fill() const { return _fill; }
    const QColor& colour() const { return _colour; }
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _fill = 0;
    QColor _colour;
};

}  // namespace quillet
