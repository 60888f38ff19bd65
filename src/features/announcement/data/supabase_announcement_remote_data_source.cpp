/*
 * Calls the backend's announcement procedures and hands their raw JSON on. Requests are turned
 * into named arguments by static functions that need no client, and the two fetches check only
 * that the answer is an object; reading the posts out of it is left to the caller.
 */
#include "features/announcement/data/supabase_announcement_remote_data_source.h"

#include "base/error.h"
#include "platform/backend/backend_client.h"

namespace quillet {

namespace {

// Starting from an array makes an empty list go out as [] and not as null.
Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(toStd(text));
    return list;
}

}  // namespace

Json SupabaseAnnouncementRemoteDataSource::contentArguments(const AppContentRequest& request) {
    // The cursor is null on every call; the request's other values are passed on as they are.
    return Json{{"p_surface", toStd(wireOf(request.surface))},
                {"p_locale", toStd(request.locale)},
                {"p_platform", toStd(request.platform)},
                {"p_app_version", toStd(request.appVersion)},
                {"p_capabilities", textList(request.capabilities)},
                {"p_limit", request.limit},
                {"p_cursor", nullptr}};
}

Json SupabaseAnnouncementRemoteDataSource::detailArguments(const AppContentDetailRequest& request) {
    return Json{{"p_slug", toStd(request.slug)},
                {"p_locale", toStd(request.locale)},
                {"p_platform", toStd(request.platform)},
                {"p_app_version", toStd(request.appVersion)},
                {"p_capabilities", textList(request.capabilities)}};
}

QCoro::Task<Json> SupabaseAnnouncementRemoteDataSource::fetchContent(AppContentRequest request) const {
    Json answer = co_await _client->rpc(QStringLiteral("get_app_content_v1"), contentArguments(request));
    // An array or null would otherwise look like an object without items further on and pass for
    // an empty list instead of a failure.
    if (!answer.is_object()) throw Error(QStringLiteral("Invalid app content response: ") + QString::fromStdString(answer.dump()));
    co_return answer;
}

QCoro::Task<Json> SupabaseAnnouncementRemoteDataSource::fetchDetail(AppContentDetailRequest request) const {
    Json answer = co_await _client->rpc(QStringLiteral("get_app_content_detail_v1"), detailArguments(request));
    if (!answer.is_object()) {
        throw Error(QStringLiteral("Invalid app content detail response: ") + QString::fromStdString(answer.dump()));
    }
    co_return answer;
}

QCoro::Task<void> SupabaseAnnouncementRemoteDataSource::incrementViewCount(QString postId) const {
    // With a single pair, nested braces can turn into an array of two values; starting from an
    // object rules that out.
    Json arguments = Json::object();
    arguments["p_post_id"] = toStd(postId);
    const Json ignored = co_await _client->rpc(QStringLiteral("increment_app_content_view_v1"), std::move(arguments));
    (void)ignored;
}

}  // namespace quillet
