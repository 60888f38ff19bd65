#pragma once

#include "platform/state/provider.h"

namespace quillet {

// True while a post of the announcement board is unseen. Nothing is unseen
// until the announcement board exists.
inline const ValueProvider<bool> announcementMenuBadgeProvider{[](Ref&) { return false; },
                                                                QStringLiteral("announcementMenuBadgeProvider")};

}  // namespace quillet
