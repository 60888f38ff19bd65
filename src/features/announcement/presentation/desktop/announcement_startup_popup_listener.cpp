#include "features/announcement/presentation/desktop/announcement_startup_popup_listener.h"

namespace quillet {

AnnouncementStartupPopupListener::AnnouncementStartupPopupListener(NavigatorKey& navigatorKey, QWidget* child, QWidget* parent)
    : SingleChildFrame(child, parent), _navigatorKey(navigatorKey) {
    setObjectName(QStringLiteral("AnnouncementStartupPopupListener"));
}

}  // namespace quillet
