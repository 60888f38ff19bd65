#pragma once

#include "widgets/single_child_frame.h"

namespace quillet {

class NavigatorKey;

// Shows its child and, once the update check recommends an update, asks
// the user through a dialog placed by the root navigator. The dialog comes
// with the update feature; until then the listener only hosts its child.
class DesktopUpdatePromptListener : public SingleChildFrame {
    Q_OBJECT
public:
    DesktopUpdatePromptListener(NavigatorKey& navigatorKey, QWidget* child, QWidget* parent = nullptr);

private:
    NavigatorKey& _navigatorKey;  // where its dialog will be placed
};

}  // namespace quillet
