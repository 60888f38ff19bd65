#pragma once

#include "widgets/figure_label.h"
#include "widgets/tinted_text_label.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace quillet {

// A key figure of the statistics tab: an icon and a small label over the
// value, on a faint tint of the figure's colour.
class DesktopKpiTile : public QWidget {
public:
    DesktopKpiTile(const QString& label, const QString& value, const QString& iconName, QColor colour, QWidget* parent = nullptr);

    // Other figures in the same tile: only what differs is set again.
    void setFigure(const QString& label, const QString& value, const QString& iconName, QColor colour);

    QLabel* label() const { return _label; }
    QLabel* value() const { return _value; }
    // The texts before they were cut to the tile's width.
    const QString& labelText() const { return _labelText; }
    const QString& valueText() const { return _valueText; }
    QString iconName() const { return _iconName; }
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    static void elide(QLabel* label, const QString& text);

    QString _labelText;
    QString _valueText;
    QString _iconName;
    QColor _colour;
    TintedTextLabel* _icon;
    QLabel* _label;
    FigureLabel* _value;
};

}  // namespace quillet
