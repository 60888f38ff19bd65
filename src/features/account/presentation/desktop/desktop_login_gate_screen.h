#pragma once

#include "widgets/stand_in_page.h"

#include <functional>

namespace quillet {

class ProviderContainer;

// Holds the place of the login gate until it is built; the root already
// shows it while nobody is signed in.
class DesktopLoginGateScreen : public StandInPage {
public:
    DesktopLoginGateScreen(ProviderContainer& container, std::function<void()> onLoginComplete,
                           QWidget* parent = nullptr)
        : StandInPage(QStringLiteral("DesktopLoginGateScreen"), {}, parent) {
        Q_UNUSED(container)
        Q_UNUSED(onLoginComplete)
    }
};

}  // namespace quillet
