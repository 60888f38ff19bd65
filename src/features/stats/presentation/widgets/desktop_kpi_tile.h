#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace quillet {

// A key figure of the statistics tab: an icon and a small label over the
// value, on a faint tint of the figure's colour.
class DesktopKpiTile : public QWidget {
public:
    DesktopKpiTile(const QString& label, const QString& value, const QString& iconName, QColor colour, QWidget* parent = nullptr);

    QLabel* label() const { return _label; }
    QLabel* value() const { return _value; }
    QString iconName() const { return _iconName; }
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _iconName;
    QColor _colour;
    QLabel* _label;
    QLabel* _value;
};

}  // namespace quillet
