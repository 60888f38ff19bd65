#pragma once

#include "features/announcement/domain/app_content_post.h"

#include <variant>

namespace quillet {

struct LoadAnnouncements {};
struct RefreshAnnouncements {};
struct MarkAnnouncementRead {
    AppContentPost post;
};

// What the notice board sends its view model.
using AnnouncementListIntent = std::variant<LoadAnnouncements, RefreshAnnouncements, MarkAnnouncementRead>;

}  // namespace quillet
