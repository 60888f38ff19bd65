#pragma once

#include "features/announcement/domain/app_content_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// One page of posts for a surface; the application asks for the first page only.
struct AppContentRequest {
    AppContentSurface surface = AppContentSurface::board;
    QString locale;
    QString platform;
    QString appVersion;
    QStringList capabilities;
    int limit = 0;
    std::optional<QString> cursor;
};

struct AppContentDetailRequest {
    QString slug;
    QString locale;
    QString platform;
    QString appVersion;
    QStringList capabilities;
};

}  // namespace quillet
