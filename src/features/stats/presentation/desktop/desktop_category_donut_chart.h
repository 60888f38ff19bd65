#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace quillet {

// One category's section of the analysis donut.
struct DesktopCategoryDonutSection {
    double value = 0.0;  // the amount; sections share the ring by value
    QColor colour;
    QString title;  // empty for a section too small to carry one
};

// The donut of the category analysis screen: sections of radius 100 around
// a hole of 50, 2 px apart, each title at the middle of the ring. Given the
// sections shown before, it moves from them to its own over 150 ms (linear):
// section i from the earlier section i, a section the earlier donut lacked
// from its own value. Without earlier sections it shows its own at once.
class DesktopCategoryDonutChart : public QWidget {
public:
    static constexpr int kChangeMs = 150;

    explicit DesktopCategoryDonutChart(QList<DesktopCategoryDonutSection> sections,
                                       QList<DesktopCategoryDonutSection> shownBefore = {}, QWidget* parent = nullptr);

    // New sections, moving from `shownBefore` as a new donut would.
    void setSections(QList<DesktopCategoryDonutSection> sections, QList<DesktopCategoryDonutSection> shownBefore = {});

    // The sections the donut ends at.
    const QList<DesktopCategoryDonutSection>& sections() const { return _sections; }
    // The sections as drawn now, part way through a change.
    QList<DesktopCategoryDonutSection> drawnSections() const;
    bool changing() const;
    QSize sizeHint() const override { return {320, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DesktopCategoryDonutSection> _sections;
    QList<DesktopCategoryDonutSection> _before;
    qreal _progress = 1.0;
    QVariantAnimation* _change = nullptr;
};

}  // namespace quillet
