#pragma once

#include <QWidget>

namespace quillet {

class ProviderContainer;

// Holds the place of the activation overlay until it is built; the root
// already lays it over the routed pages while the session is not active.
class DesktopActivationOverlay : public QWidget {
public:
    explicit DesktopActivationOverlay(ProviderContainer& container, QWidget* parent = nullptr) : QWidget(parent) {
        Q_UNUSED(container)
        setObjectName(QStringLiteral("DesktopActivationOverlay"));
    }
};

}  // namespace quillet
