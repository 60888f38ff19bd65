#pragma once

#include "base/json.h"
#include "features/announcement/domain/app_content_request.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

class BackendClient;

// The three announcement procedures of the backend. Answers that are no
// object raise an Error; errors of the call pass through.
class SupabaseAnnouncementRemoteDataSource {
public:
    explicit SupabaseAnnouncementRemoteDataSource(std::shared_ptr<BackendClient> client) : _client(std::move(client)) {}

    QCoro::Task<Json> fetchContent(AppContentRequest request) const;
    QCoro::Task<Json> fetchDetail(AppContentDetailRequest request) const;
    QCoro::Task<void> incrementViewCount(QString postId) const;

    // The named parameters, in the order the procedures declare them.
    static Json contentArguments(const AppContentRequest& request);
    static Json detailArguments(const AppContentDetailRequest& request);

private:
    std::shared_ptr<BackendClient> _client;
};

}  // namespace quillet
