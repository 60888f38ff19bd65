/*
 * Turns the backend's announcement answers into posts and its exceptions into results. A call that
 * fails as a whole becomes a logged Failure, while a single unusable post is dropped and the rest
 * is kept. Callers thus get a Result from the fetches and need not catch backend errors.
 */
#include "features/announcement/data/supabase_announcement_repository.h"

#include "base/log.h"
#include "base/stack_trace.h"
#include "features/announcement/domain/announcement_repository_provider.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr QStringView kAnnouncementRepoTag = u"AnnouncementRepo";
const QString kAnnouncementLoadFailed = QStringLiteral("announcement_load_failed");

// The failure of a whole call, logged with where it was caught.
Failure loadFailure(const QString& prefix) {
    // Must run inside a catch block: elsewhere std::current_exception() is null, and the log and
    // the Failure would have no cause.
    log::warning(kAnnouncementRepoTag, prefix + describeException(std::current_exception()) + QLatin1Char('\n') + currentStackTrace());
    return Failure(kAnnouncementLoadFailed, std::current_exception());
}

}  // namespace

const Provider<AnnouncementRepository> announcementRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<AnnouncementRepository> {
        return std::make_shared<SupabaseAnnouncementRepository>(SupabaseAnnouncementRemoteDataSource(ref.read(backendClientProvider)));
    },
    QStringLiteral("announcementRepositoryProvider")};

std::optional<AppContentPost> SupabaseAnnouncementRepository::_parsePostOrNull(const Json& item) {
    try {
        AppContentPost post = AppContentPost::fromJson(item);
        // A post needs both keys, as details are requested by slug and views are counted by id.
        // Such a post is dropped without a log entry, unlike one that throws while it is parsed.
        if (post.id.isEmpty() || post.slug.isEmpty()) return std::nullopt;
        return post;
    } catch (...) {
        log::warning(kAnnouncementRepoTag, QStringLiteral("skip malformed item: ") + describeException(std::current_exception()) +
                                               QLatin1Char('\n') + currentStackTrace());
        return std::nullopt;
    }
}

QCoro::Task<Result<QList<AppContentPost>>> SupabaseAnnouncementRepository::fetchContent(AppContentRequest request) {
    // Declared outside the try block, so that only the call counts as a load failure and the
    // answer can still be read below.
    Json answer;
    try {
        answer = co_await _remote.fetchContent(std::move(request));
    } catch (...) {
        co_return loadFailure(QStringLiteral("fetch failed: "));
    }
    QList<AppContentPost> posts;
    const auto items = answer.find("items");
    // A missing or mistyped list counts as no announcements, not as a failure.
    if (items == answer.end() || !items->is_array()) co_return Success<QList<AppContentPost>>{posts};
    for (const Json& item : *items) {
        // Of a string, a post without a slug and a complete post, only the last reaches the list.
        if (!item.is_object()) continue;
        if (std::optional<AppContentPost> post = _parsePostOrNull(item)) posts.push_back(std::move(*post));
    }
    co_return Success<QList<AppContentPost>>{posts};
}

QCoro::Task<Result<std::optional<AppContentPost>>> SupabaseAnnouncementRepository::fetchDetail(AppContentDetailRequest request) {
    Json answer;
    try {
        answer = co_await _remote.fetchDetail(std::move(request));
    } catch (...) {
        co_return loadFailure(QStringLiteral("fetch detail failed: "));
    }
    const auto item = answer.find("item");
    // Success without a post means that there is nothing to show; a malformed item ends the same
    // way through the parser below. Only a failed call gives a Failure.
    if (item == answer.end() || !item->is_object()) co_return Success<std::optional<AppContentPost>>{std::nullopt};
    co_return Success<std::optional<AppContentPost>>{_parsePostOrNull(*item)};
}

// The count is a side matter: an error is logged and goes no further, so the caller cannot tell
// whether the view was counted.
QCoro::Task<void> SupabaseAnnouncementRepository::incrementViewCount(QString postId) {
    try {
        co_await _remote.incrementViewCount(std::move(postId));
    } catch (...) {
        log::warning(kAnnouncementRepoTag, QStringLiteral("view count increment failed: ") + describeException(std::current_exception()));
    }
}

}  // namespace quillet
