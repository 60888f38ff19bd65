#pragma once

#include "features/main/presentation/desktop_nav_tab.h"

#include <QAbstractButton>

class QLabel;

namespace quillet {

// One sidebar destination: its icon (filled while selected) and, when the
// sidebar is extended, its label; the selected one is marked in the accent.
class DesktopNavButton : public QAbstractButton {
    Q_OBJECT
public:
    DesktopNavButton(const DesktopNavDestination& destination, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setExtended(bool extended);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    DesktopNavDestination _destination;
    QLabel* _icon;
    QLabel* _label;
    bool _selected = false;
    bool _keyboardFocus = false;  // the focus came by Tab, so the ring shows
    bool _extended = true;
};

}  // namespace quillet
