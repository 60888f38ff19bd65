#pragma once

#include "base/json.h"

#include <QString>

namespace quillet::devbackend {

class DevBackend;

// Announcements (app content): the posts table, which no client reads or
// writes directly, and the three procedures that answer them for a surface,
// a locale and the caller's capabilities, signed in or not.
void registerAnnouncementBackend(DevBackend& backend);

// Stores a post as an editor of the hosted backend would. `post` holds the
// columns of the table; "id" and "created_at" are filled when missing, and
// `texts` maps a language ("ko", "ja", "en") to its title, summary, body and
// cta_label. Returns the stored row.
Json publishAppContentPost(DevBackend& backend, Json post);

// The page /dev/app-content: publishes a notice, a dashboard banner and a
// start-up popup for a person trying the desktop. Loopback only.
void registerAppContentDemoPage(DevBackend& backend);

inline const QString kAppContentPostsTable = QStringLiteral("app_content_posts");

}  // namespace quillet::devbackend
