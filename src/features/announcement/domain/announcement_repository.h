#pragma once

#include "base/result.h"
#include "features/announcement/domain/app_content_post.h"
#include "features/announcement/domain/app_content_request.h"

#include <QList>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Posts from the backend as Results: a failure's message is
// "announcement_load_failed", its cause the error.
class AnnouncementRepository {
public:
    virtual ~AnnouncementRepository() = default;
    virtual QCoro::Task<Result<QList<AppContentPost>>> fetchContent(AppContentRequest request) = 0;
    virtual QCoro::Task<Result<std::optional<AppContentPost>>> fetchDetail(AppContentDetailRequest request) = 0;
    // Never fails: an error is logged and forgotten.
    virtual QCoro::Task<void> incrementViewCount(QString postId) = 0;
};

}  // namespace quillet
