#include "features/app_update/presentation/desktop/desktop_update_prompt_listener.h"

namespace quillet {

DesktopUpdatePromptListener::DesktopUpdatePromptListener(NavigatorKey& navigatorKey, QWidget* child, QWidget* parent)
    : SingleChildFrame(child, parent), _navigatorKey(navigatorKey) {
    setObjectName(QStringLiteral("DesktopUpdatePromptListener"));
}

}  // namespace quillet
