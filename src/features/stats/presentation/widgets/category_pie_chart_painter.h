#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quillet {

// One slice's label around the donut.
struct CategoryPieLabelInfo {
    double midAngle = 0;  // radians, 0 at 3 o'clock, growing clockwise on screen
    QString text;
    bool rightSide = true;
    double naturalY = 0;
    double adjustedY = 0;
};

// The donut of the category pie chart with a leader-line label per slice of
// at least 2 %. The ring starts at 12 o'clock and runs clockwise; the last
// slice closes it exactly.
class CategoryPieDonutPainter {
public:
    static constexpr double kStrokeWidth = 28;
    static constexpr double kMinRadius = 40;
    static constexpr double kLabelGap = 18;  // the least distance of two labels on one side

    CategoryPieDonutPainter(QList<double> shares, QList<QColor> colours, QStringList labels, QColor textColour,
                            QColor lineColour);

    struct Layout {
        double outerRadius = 0;
        double widestLabel = 0;
        QList<double> startAngles;  // radians, screen clockwise from 3 o'clock
        QList<double> sweeps;
        QList<CategoryPieLabelInfo> labels;
    };
    // Empty (no slices) when the shares add up to nothing.
    Layout layout(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    // A change of label text alone does not repaint.
    bool shouldRepaint(const CategoryPieDonutPainter& previous) const;

    // "Food(42.5%)".
    static QString labelText(const QString& label, double share);

private:
    QList<double> _shares;
    QList<QColor> _colours;
    QStringList _labels;
    QColor _textColour;
    QColor _lineColour;
};

}  // namespace quillet
