#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace quillet {

// A line chart's legend entry: a short thin bar, filled with the colour or
// (dashed) only outlined in it, then the label in the muted colour.
class LegendDot : public QWidget {
public:
    LegendDot(const QColor& colour, const QString& label, bool dashed, QWidget* parent = nullptr);

    QColor colour() const { return _colour; }
    QString label() const { return _label; }
    bool dashed() const { return _dashed; }
    QSize sizeHint() const override;
    void setEntry(const QColor& colour, const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
    QString _label;
    bool _dashed;
};

}  // namespace quillet
