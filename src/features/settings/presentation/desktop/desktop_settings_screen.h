#pragma once

#include <QWidget>

namespace quillet {

class Navigator;
class ProviderContainer;

// "/settings": only a progress indicator. Once drawn, if still shown, it
// selects the More tab of the main page and goes there.
class DesktopSettingsScreen : public QWidget {
public:
    DesktopSettingsScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);

private:
    void openMoreTab();

    ProviderContainer& _container;
    Navigator* _navigator;
};

}  // namespace quillet
