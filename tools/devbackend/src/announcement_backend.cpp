/*
 * Publishes announcement posts and serves them to clients. All posts live in one table:
 * publishAppContentPost writes them, the list procedure filters, sorts and translates them, the
 * detail procedure finds one by its slug, and a third procedure counts views. Clients say what
 * they can display through capability strings, and a surface or kind they do not name is held back
 * from them. Times are compared with the backend's own clock. The table has to be registered
 * before a post is published or read.
 */
#include "announcement_backend.h"

#include "auth_service.h"
#include "dev_backend.h"
#include "dev_pages.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace quillet::devbackend {

namespace {

// Posts are written by the backend's editors only; clients reach them
// through the procedures.
bool postsServerOnly(const QString&, const Json&, TableOperation) { return false; }

// Accepts a space between date and time as well as a T, so "2025-03-10 09:00:00" is read like its
// ISO form. A value that is no text or does not parse gives nothing, which callers treat like an
// absent time.
std::optional<qint64> appContentMsOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(jsonString(value).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

// Inside [starts, ends): an absent end is open.
bool appContentWithinWindow(const Json& row, const char* starts, const char* ends, qint64 now) {
    // The start belongs to the window and the end does not: with a window from 100 to 200, a post
    // shows at 100 and at 199 but no longer at 200.
    const std::optional<qint64> from = appContentMsOf(row.value(starts, Json()));
    const std::optional<qint64> until = appContentMsOf(row.value(ends, Json()));
    return (!from || *from <= now) && (!until || *until > now);
}

// Only a real JSON true counts; null, 1 and the text "true" do not.
bool appContentIsTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

QStringList appContentCapabilitiesOf(const Json& args) {
    // A missing or malformed list stays empty. The surface and kind checks then both fail, so such
    // a caller gets no posts but no error either.
    QStringList capabilities;
    const Json list = args.value("p_capabilities", Json());
    if (list.is_array())
        for (const Json& entry : list) capabilities.append(jsonString(entry));
    return capabilities;
}

// Published, inside its time window, not archived, and of a kind the caller shows.
bool appContentIsLive(const Json& row, const QStringList& capabilities, qint64 now) {
    // Unlike the window's ends, this time is required: a post without it is a draft and is never
    // live.
    const std::optional<qint64> published = appContentMsOf(row.value("published_at", Json()));
    if (!published || *published > now) return false;
    if (!appContentWithinWindow(row, "starts_at", "ends_at", now)) return false;
    // The archive moment itself already hides the post.
    if (const std::optional<qint64> archived = appContentMsOf(row.value("archive_at", Json())); archived && *archived <= now) return false;
    // A post of kind "notice" needs the capability "kind:notice_v1", so a client is not handed a
    // kind it did not say it can show.
    return capabilities.contains(QStringLiteral("kind:") + jsonString(row.value("kind", Json())) + QStringLiteral("_v1"));
}

bool appContentServesSurface(const Json& row, const QString& surface, qint64 now) {
    const Json surfaces = row.value("surfaces", Json());
    if (surface == QLatin1String("board")) {
        // The board is on by default: a post is left out only if its board entry is exactly false,
        // so a post with no surfaces at all still appears there.
        const Json board = surfaces.is_object() ? surfaces.value("board", Json()) : Json();
        return !(board.is_boolean() && !board.get<bool>());
    }
    if (surface == QLatin1String("dashboard_banner")) {
        // The banner is the opposite and needs an explicit true. Its own window applies on top of
        // the general one checked in appContentIsLive.
        return surfaces.is_object() && appContentIsTrue(surfaces.value("banner", Json())) && appContentWithinWindow(row, "banner_starts_at", "banner_ends_at", now);
    }
    // Reached for the start-up popup, since appContentContentOf has already refused unknown
    // surfaces. Its switch sits in the popup object, not in surfaces.
    const Json popup = row.value("popup", Json());
    return popup.is_object() && appContentIsTrue(popup.value("enabled", Json())) && appContentWithinWindow(row, "popup_starts_at", "popup_ends_at", now);
}

// An empty result marks an unknown surface, which appContentContentOf turns into an error.
QString appContentSurfaceCapabilityOf(const QString& surface) {
    if (surface == QLatin1String("board")) return QStringLiteral("notice_board_v1");
    if (surface == QLatin1String("dashboard_banner")) return QStringLiteral("dashboard_banner_v1");
    if (surface == QLatin1String("startup_popup")) return QStringLiteral("startup_popup_v1");
    return {};
}

// The post as the desktop reads it, its texts in the asked language, else
// Korean, else the first language by name.
Json appContentPostJson(const Json& row, const QString& locale) {
    const Json texts = row.value("texts", Json::object());
    std::optional<std::string> language;
    // Only the language part is matched, in lower case: both "ja-JP" and "JA" look for "ja".
    const std::string asked = toStd(locale.section(QLatin1Char('-'), 0, 0).toLower());
    if (texts.is_object()) {
        if (texts.contains(asked)) language = asked;
        else if (texts.contains("ko")) language = "ko";
        else
            for (auto it = texts.begin(); it != texts.end(); ++it)
                if (!language || it.key() < *language) language = it.key();
    }
    // With no language at all every text becomes null, except the title.
    const Json chosen = language ? texts.at(*language) : Json::object();
    const auto text = [&](const char* key) { return chosen.is_object() ? chosen.value(key, Json()) : Json(); };
    // The one text that is never sent as null; a missing title becomes an empty string.
    const Json title = text("title");
    return Json{{"id", row.value("id", Json())},
                {"slug", row.value("slug", Json())},
                {"kind", row.value("kind", Json())},
                {"title", title.is_null() ? Json("") : title},
                {"summary", text("summary")},
                {"body", text("body")},
                {"cta_label", text("cta_label")},
                {"image_url", row.value("image_url", Json())},
                {"published_at", row.value("published_at", Json())},
                {"starts_at", row.value("starts_at", Json())},
                {"ends_at", row.value("ends_at", Json())},
                {"banner_starts_at", row.value("banner_starts_at", Json())},
                {"banner_ends_at", row.value("banner_ends_at", Json())},
                {"popup_starts_at", row.value("popup_starts_at", Json())},
                {"popup_ends_at", row.value("popup_ends_at", Json())},
                {"archive_at", row.value("archive_at", Json())},
                {"banner_visibility_policy", row.value("banner_visibility_policy", Json("always"))},
                {"display_revision", row.value("display_revision", Json(1))},
                {"pinned", row.value("pinned", Json(false))},
                {"priority", row.value("priority", Json(0))},
                {"popup", row.value("popup", Json())},
                {"surfaces", row.value("surfaces", Json())},
                {"action", row.value("action", Json())},
                {"payload", row.value("payload", Json::object())},
                {"resolved_locale", language ? Json(*language) : Json()}};
}

// Pinned first, then by priority, then as stored.
std::vector<Json> appContentPostsInOrder(DevBackend& backend) {
    std::vector<Json> rows = backend.rows(kAppContentPostsTable);
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        const bool pinnedA = appContentIsTrue(a.value("pinned", Json())), pinnedB = appContentIsTrue(b.value("pinned", Json()));
        // A pinned post goes ahead of an unpinned one whatever their priorities; the higher
        // priority decides only between two of the same sort.
        if (pinnedA != pinnedB) return pinnedA;
        const double priorityA = jsonNumber(a.value("priority", Json())), priorityB = jsonNumber(b.value("priority", Json()));
        if (priorityA != priorityB) return priorityA > priorityB;
        // Compared as text, which follows time as long as the stamps share one format, as those
        // from appContentUtcText do. The older post comes first.
        const QString createdA = jsonString(a.value("created_at", Json())), createdB = jsonString(b.value("created_at", Json()));
        if (createdA != createdB) return createdA < createdB;
        // The id settles the remaining ties, so repeated requests list the posts in the same
        // order.
        return jsonString(a.value("id", Json())) < jsonString(b.value("id", Json()));
    });
    return rows;
}

Json appContentContentOf(const ProcedureCall& call) {
    const QString surface = jsonString(call.args.value("p_surface", Json()));
    const QString wanted = appContentSurfaceCapabilityOf(surface);
    // An unknown surface is an error, while a known one that the client does not list among its
    // capabilities gives an empty list further down.
    if (wanted.isEmpty()) throw DevError(400, QStringLiteral("22023"), QStringLiteral("invalid_surface"));
    const QStringList capabilities = appContentCapabilitiesOf(call.args);
    const QString locale = jsonString(call.args.value("p_locale", Json()));
    const Json limitValue = call.args.value("p_limit", Json());
    // A missing limit means 20, and given ones are held between 1 and 50: 0 becomes 1, 7.9 becomes
    // 7 and 500 becomes 50.
    const int limit = std::clamp(limitValue.is_number() ? int(limitValue.get<double>()) : 20, 1, 50);
    Json items = Json::array();
    if (capabilities.contains(wanted)) {
        // Read once, so all posts are judged at the same moment.
        const qint64 now = call.backend.nowMs();
        for (const Json& row : appContentPostsInOrder(call.backend)) {
            // Counts posts that passed the filters, not rows looked at. As the rows are already
            // sorted, the limit cuts off the least important ones.
            if (int(items.size()) >= limit) break;
            if (appContentIsLive(row, capabilities, now) && appContentServesSurface(row, surface, now)) items.push_back(appContentPostJson(row, locale));
        }
    }
    // The cursor is always null: the answer is a single page.
    return Json{{"items", items}, {"next_cursor", nullptr}};
}

Json appContentDetailOf(const ProcedureCall& call) {
    const QString slug = jsonString(call.args.value("p_slug", Json()));
    const QStringList capabilities = appContentCapabilitiesOf(call.args);
    const qint64 now = call.backend.nowMs();
    // No surface is asked for here, so a post kept off the board can still be opened by its slug.
    // The first live match wins.
    for (const Json& row : call.backend.rows(kAppContentPostsTable)) {
        if (jsonString(row.value("slug", Json())) == slug && appContentIsLive(row, capabilities, now))
            return Json{{"item", appContentPostJson(row, jsonString(call.args.value("p_locale", Json())))}};
    }
    // An unknown slug, a post that is not live and a kind the client does not list all give the
    // same answer, without an error.
    return Json{{"item", nullptr}};
}

Json appContentCountView(const ProcedureCall& call) {
    const QString id = jsonString(call.args.value("p_post_id", Json()));
    call.backend.together([&] {
        // Takes each row as a copy, because the raised count has to be set on it before it is
        // written back.
        for (Json row : call.backend.rows(kAppContentPostsTable)) {
            if (jsonString(row.value("id", Json())) != id) continue;
            row["view_count"] = qint64(jsonNumber(row.value("view_count", Json()))) + 1;
            call.backend.writeRow(kAppContentPostsTable, row);
        }
    });
    // The reply is null whether or not a post had this id.
    return Json();
}

// Writes UTC with milliseconds, so the offsets of 1 and 2 ms used for the demo posts remain
// visible in the text.
QString appContentUtcText(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

DevReply appContentDemoPage(DevBackend& backend, const DevRequest& request) {
    // Answers 404 as if the page did not exist when development pages are not served for this
    // request.
    if (!backend.auth().servesDevelopmentPages(request)) return DevReply::html(404, DevPages::message(QStringLiteral("Not found")));
    const qint64 now = backend.nowMs();
    // The time in milliseconds goes into the slugs, so a later visit adds three new posts under
    // slugs of their own.
    const QString stamp = QString::number(now);
    const auto texts = [](const char* ko, const char* ja, const char* en, const char* koSummary, const char* jaSummary,
                          const char* enSummary) {
        return Json{{"ko", {{"title", ko}, {"summary", koSummary}}},
                    {"ja", {{"title", ja}, {"summary", jaSummary}}},
                    {"en", {{"title", en}, {"summary", enSummary}}}};
    };
    // For the board only. It is published at the current moment, which already counts as live. The
    // created_at values of the three posts lie 1 ms apart, which fixes their order, as they share
    // the same priority and none is pinned.
    publishAppContentPost(backend, Json{{"slug", toStd(QStringLiteral("demo-notice-") + stamp)},
                                        {"created_at", toStd(appContentUtcText(now + 0))},
                                        {"kind", "notice"},
                                        {"texts", texts("새 기능 안내", "新機能のお知らせ", "What's new", "첫 줄\n둘째 줄", "1行目\n2行目", "First line\nSecond line")},
                                        {"published_at", toStd(appContentUtcText(now))},
                                        {"surfaces", {{"board", true}, {"banner", false}}}});
    // Appears both on the board and as the dashboard banner, with no banner times, so its window
    // is open at both ends.
    publishAppContentPost(backend, Json{{"slug", toStd(QStringLiteral("demo-banner-") + stamp)},
                                        {"created_at", toStd(appContentUtcText(now + 1))},
                                        {"kind", "event"},
                                        {"texts", texts("이번 달 이벤트", "今月のイベント", "This month's event", "홈 배너로 보입니다", "ホームのバナーに表示されます",
                                                      "Shown as the home banner")},
                                        {"published_at", toStd(appContentUtcText(now))},
                                        {"banner_visibility_policy", "hide_after_detail"},
                                        {"surfaces", {{"board", true}, {"banner", true}}},
                                        {"payload", {{"expose_days", 3}}}});
    // The popup is switched on by its own object; the false for the banner does not affect it.
    publishAppContentPost(backend, Json{{"slug", toStd(QStringLiteral("demo-popup-") + stamp)},
                                        {"created_at", toStd(appContentUtcText(now + 2))},
                                        {"kind", "update"},
                                        {"texts", texts("업데이트 안내", "アップデートのお知らせ", "Update notice", "시작할 때 한 번 뜹니다", "起動時に一度表示されます",
                                                      "Shown once at start-up")},
                                        {"published_at", toStd(appContentUtcText(now))},
                                        {"popup", {{"enabled", true}, {"frequency", "once"}}},
                                        {"surfaces", {{"board", true}, {"banner", false}}}});
    return DevReply::html(200, DevPages::message(QStringLiteral("Published a notice, a dashboard banner and a start-up popup.")));
}

}  // namespace

void registerAnnouncementBackend(DevBackend& backend) {
    backend.registerTable({.name = kAppContentPostsTable,
                           .ownerColumn = QString(),
                           .columns = columnsOf("id:text! slug:text! kind:text texts image_url:text published_at:timestamp "
                                                "starts_at:timestamp ends_at:timestamp banner_starts_at:timestamp "
                                                "banner_ends_at:timestamp popup_starts_at:timestamp popup_ends_at:timestamp "
                                                "archive_at:timestamp banner_visibility_policy:text display_revision:number "
                                                "pinned priority:number popup surfaces action payload view_count:number "
                                                "created_at:timestamp"),
                           .accessRule = postsServerOnly});
    // All three procedures also answer without a signed-in user, so the application can show
    // announcements before sign-in.
    backend.registerProcedure({.name = QStringLiteral("get_app_content_v1"), .handler = appContentContentOf, .requiresUser = false});
    backend.registerProcedure({.name = QStringLiteral("get_app_content_detail_v1"), .handler = appContentDetailOf, .requiresUser = false});
    backend.registerProcedure({.name = QStringLiteral("increment_app_content_view_v1"), .handler = appContentCountView, .requiresUser = false});
}

Json publishAppContentPost(DevBackend& backend, Json post) {
    // Given fields are kept, and only absent ones are filled in. The test is for presence, so a
    // field explicitly set to null stays null.
    if (!post.contains("id")) post["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!post.contains("created_at")) post["created_at"] = toStd(appContentUtcText(backend.nowMs()));
    // There is no default for published_at: a post sent without it is stored but stays unseen
    // until it has one. The slug is not filled in either and has to come from the caller.
    for (const auto& [key, fallback] : std::initializer_list<std::pair<const char*, Json>>{
             {"kind", "notice"}, {"texts", Json::object()}, {"banner_visibility_policy", "always"}, {"display_revision", 1},
             {"pinned", false}, {"priority", 0}, {"payload", Json::object()}, {"view_count", 0}}) {
        if (!post.contains(key)) post[key] = fallback;
    }
    return backend.writeRow(kAppContentPostsTable, std::move(post));
}

void registerAppContentDemoPage(DevBackend& backend) {
    // The page keeps a reference to the backend, which must exist for as long as the page can be
    // called.
    backend.registerPage({QStringLiteral("/dev/app-content"), [&backend](const DevRequest& request) { return appContentDemoPage(backend, request); }});
}

}  // namespace quillet::devbackend
