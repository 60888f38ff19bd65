#pragma once

#include <QFont>
#include <QWidget>

#include <functional>

class QLabel;

namespace quillet {

class ToggleSwitch;

// One reminder kind of the settings page: its icon, title, subtitle and switch.
class NotificationToggleTile : public QWidget {
public:
    // The look of a row: the icon's size and the title's size and weight.
    struct Metrics {
        int iconSize = 24;
        int titleSize = 15;
        QFont::Weight titleWeight = QFont::Medium;
    };

    NotificationToggleTile(const QString& iconName, const QString& title, const QString& subtitle,
                           std::function<void(bool)> onToggled, QWidget* parent = nullptr);
    NotificationToggleTile(const QString& iconName, const QString& title, const QString& subtitle,
                           std::function<void(bool)> onToggled, Metrics metrics, QWidget* parent);

    // The shown value, and whether the switch can be changed (a disabled
    // tile greys its icon and title).
    void setValue(bool value, bool enabled);
    void setIconName(const QString& iconName);
    void setSubtitle(const QString& subtitle);
    ToggleSwitch* toggle() const { return _switch; }

private:
    void paintIcon();

    QString _iconName;
    Metrics _metrics;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    ToggleSwitch* _switch = nullptr;
};

}  // namespace quillet
