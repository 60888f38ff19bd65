#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace quillet {

class ToggleSwitch;

// One reminder kind of the settings page: its icon, title, subtitle and switch.
class NotificationToggleTile : public QWidget {
public:
    NotificationToggleTile(const QString& iconName, const QString& title, const QString& subtitle,
                           std::function<void(bool)> onToggled, QWidget* parent = nullptr);

    // The shown value, and whether the switch can be changed (a disabled
    // tile greys its icon and title).
    void setValue(bool value, bool enabled);
    ToggleSwitch* toggle() const { return _switch; }

private:
    QString _iconName;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    ToggleSwitch* _switch = nullptr;
};

}  // namespace quillet
