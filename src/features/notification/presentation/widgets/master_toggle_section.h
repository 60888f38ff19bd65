#pragma once

#include <QWidget>

#include <functional>

namespace quillet {

class NotificationToggleTile;
class ToggleSwitch;

// The switch that turns every reminder on or off, with a bell that rings
// while on; the row is highlighted while on.
class MasterToggleSection : public QWidget {
public:
    explicit MasterToggleSection(std::function<void(bool)> onToggled, QWidget* parent = nullptr);

    void render(bool masterEnabled);
    ToggleSwitch* toggle() const;

private:
    NotificationToggleTile* _row = nullptr;
};

}  // namespace quillet
