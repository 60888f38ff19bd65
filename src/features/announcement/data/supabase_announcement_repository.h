#pragma once

#include "features/announcement/data/supabase_announcement_remote_data_source.h"
#include "features/announcement/domain/announcement_repository.h"

namespace quillet {

class SupabaseAnnouncementRepository : public AnnouncementRepository {
public:
    explicit SupabaseAnnouncementRepository(SupabaseAnnouncementRemoteDataSource remote) : _remote(std::move(remote)) {}

    QCoro::Task<Result<QList<AppContentPost>>> fetchContent(AppContentRequest request) override;
    QCoro::Task<Result<std::optional<AppContentPost>>> fetchDetail(AppContentDetailRequest request) override;
    QCoro::Task<void> incrementViewCount(QString postId) override;

    // The post of one item; none when it lacks an id or a slug or does not read.
    static std::optional<AppContentPost> _parsePostOrNull(const Json& item);

private:
    SupabaseAnnouncementRemoteDataSource _remote;
};

}  // namespace quillet
