#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace quillet {

// One category's section of the analysis donut.
struct DesktopCategoryDonutSection {
    double value = 0.0;  // the amount; sections share the ring by value
    QColor colour;
    QString title;  // empty for a section too small to carry one
};

// The donut of the category analysis screen: sections of radius 100 around
// a hole of 50, 2 px apart, each title at the middle of the ring.
class DesktopCategoryDonutChart : public QWidget {
public:
    explicit DesktopCategoryDonutChart(QList<DesktopCategoryDonutSection> sections, QWidget* parent = nullptr);

    const QList<DesktopCategoryDonutSection>& sections() const { return _sections; }
    QSize sizeHint() const override { return {320, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DesktopCategoryDonutSection> _sections;
};

}  // namespace quillet
