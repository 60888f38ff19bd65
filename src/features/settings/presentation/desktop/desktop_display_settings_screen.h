#pragma once

#include <QWidget>

#include <array>

class QFrame;
class QRadioButton;

namespace quillet {

class ProviderContainer;

// "/settings/display": the theme, as three radio rows (follow the system,
// light, dark). A choice applies at once and is stored in the background.
class DesktopDisplaySettingsScreen : public QWidget {
public:
    explicit DesktopDisplaySettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void choose(int mode);
    void render();

    ProviderContainer& _container;
    QFrame* _card = nullptr;
    std::array<QRadioButton*, 3> _rows{};
};

}  // namespace quillet
