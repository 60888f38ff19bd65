#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace quillet {

class ToggleSwitch;

// The switch that turns every reminder on or off, with a bell that rings
// while on; the row is highlighted while on.
class MasterToggleSection : public QWidget {
public:
    explicit MasterToggleSection(std::function<void(bool)> onToggled, QWidget* parent = nullptr);

    void render(bool masterEnabled);
    ToggleSwitch* toggle() const { return _switch; }

private:
    QWidget* _row = nullptr;
    QLabel* _icon = nullptr;
    QLabel* _subtitle = nullptr;
    ToggleSwitch* _switch = nullptr;
};

}  // namespace quillet
