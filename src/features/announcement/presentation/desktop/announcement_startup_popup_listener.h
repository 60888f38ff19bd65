#pragma once

#include "widgets/single_child_frame.h"

namespace quillet {

class NavigatorKey;

// Shows its child and, after start-up, the start-up announcement popup
// (unless an update is forced or recommended or the second onboarding is
// pending). The popup comes with the announcements feature; until then the
// listener only hosts its child.
class AnnouncementStartupPopupListener : public SingleChildFrame {
    Q_OBJECT
public:
    AnnouncementStartupPopupListener(NavigatorKey& navigatorKey, QWidget* child, QWidget* parent = nullptr);

private:
    NavigatorKey& _navigatorKey;  // where its dialog will be placed
};

}  // namespace quillet
