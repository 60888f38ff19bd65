#pragma once

#include "features/announcement/domain/app_content_post.h"

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// What a tap on the home's announcement banner does: reports the tap, hides
// a banner that goes after its first tap, and follows the post's action.
QCoro::Task<void> handleAnnouncementBannerTap(ProviderContainer& container, QWidget* context, AppContentPost post);

}  // namespace quillet
