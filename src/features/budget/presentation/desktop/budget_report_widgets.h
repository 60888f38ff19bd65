#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

// Small building blocks the budget report's sections share.

// A row that runs an action when clicked anywhere on it (the hand cursor shows it).
class TappableRow : public QWidget {
    Q_OBJECT

public:
    TappableRow(std::function<void()> onTap, QWidget* parent);
    bool isTappable() const { return bool(_onTap); }
    void tap() const {
        if (_onTap) _onTap();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
};

// A rounded card on the surface colour with a thin outline.
QWidget* reportPanel(const QString& name, QWidget* parent);
// A rounded panel tinted with the primary colour, for the calculation rows.
QWidget* reportTintedPanel(const QString& name, QWidget* parent);
// A section title: an icon in the primary colour and a semi-bold text.
QWidget* reportSectionTitle(const QString& name, const QString& icon, const QString& text, QWidget* parent);
// A thin line between rows.
QWidget* reportDivider(QWidget* parent);
// A label in a colour.
void setLabelColour(QLabel* label, const QColor& colour);

// Label taking the free width, value and an 18-pixel slot for the chevron
// of a row with an action; the whole row is the tap target.
QWidget* reportStatusRow(const QString& name, const QString& label, const QString& value, std::function<void()> onTap,
                         std::optional<QColor> valueColour, QWidget* parent);

}  // namespace quillet
