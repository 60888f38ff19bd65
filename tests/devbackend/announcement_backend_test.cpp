/*
 * Runs the shared access cases and seeded posts against the development backend. SetUp publishes
 * the posts straight into the backend, with times set around its current clock, then creates one
 * signed-in and one signed-out client. The tests call the table and the procedures through those
 * clients, and the access test finally reads the stored rows from the backend itself to see which
 * view counters moved.
 */
#include "announcement_access_cases.h"
#include "announcement_backend.h"
#include "support/dev_backend_fixture.h"
#include "support/qt_printers.h"

#include "platform/backend/backend_errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace announcement_access;

// The seeded posts in the development backend, read by a signed-in and a
// signed-out client.
class AnnouncementBackendTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        const qint64 now = backend().nowMs();
        // Offsets are hours around the backend's own clock, so -2 becomes 7,200,000 ms before now
        // and 5 lies ahead. The LL suffix makes the product 64 bits wide.
        const auto at = [now](int hours) {
            return toStd(QDateTime::fromMSecsSinceEpoch(now + hours * 3600000LL, Qt::UTC).toString(Qt::ISODateWithMs));
        };
        int serial = 0;
        for (const SeededPost& seeded : seededPosts()) {
            // serial spreads created_at from 100 hours ago for the first post to 95 for the sixth,
            // so no two posts tie on it.
            Json row{{"id", seeded.id}, {"slug", seeded.slug}, {"kind", seeded.kind}, {"texts", seeded.texts},
                     {"published_at", at(seeded.publishedInHours)}, {"surfaces", seeded.surfaces}, {"popup", seeded.popup},
                     {"pinned", seeded.pinned}, {"priority", seeded.priority}, {"created_at", at(-100 + serial++)}};
            if (seeded.archivedInHours) row["archive_at"] = at(*seeded.archivedInHours);
            devbackend::publishAppContentPost(backend(), row);
        }
        signedIn = signedInClient(QStringLiteral("reader@example.com"));
        signedOut = newClient();
    }
    BackendClient& client(Caller who) { return who == Caller::signedIn ? *signedIn : *signedOut; }
    Json content(Caller who, const char* surface, const char* locale, Json capabilities = capabilitiesJson()) {
        // The limit of 50 exceeds the six seeded posts and the cursor is null, so one call is
        // enough to get all that the surface offers.
        return await(client(who).rpc(QStringLiteral("get_app_content_v1"),
                                     Json{{"p_surface", surface}, {"p_locale", locale}, {"p_platform", "windows"}, {"p_app_version", "1.0.0"},
                                          {"p_capabilities", capabilities}, {"p_limit", 50}, {"p_cursor", nullptr}}));
    }
    static QStringList slugsOf(const Json& answer) {
        QStringList slugs;
        for (const Json& item : answer["items"]) slugs.append(jsonString(item["slug"]));
        return slugs;
    }

    std::unique_ptr<BackendClient> signedIn;
    std::unique_ptr<BackendClient> signedOut;
};

// Turns a refusal into a value: a BackendError becomes zero rows with its code, so one comparison
// covers both row counts and refusals. Another kind of exception passes through and fails the
// test.
AccessOutcome outcomeOf(const std::function<int()>& call) {
    try {
        return rowsOf(call());
    } catch (const BackendError& error) {
        return {0, error.code()};
    }
}

TEST_F(AnnouncementBackendTest, EveryCallerReachesWhatTheAccessTableSays) {
    // The cases share one seeded backend and run in table order. Update and remove come before the
    // procedures, so a post they wrongly changed or deleted could also upset the later counts of 2
    // and 1.
    for (const PostAccessCase& access : kPostAccessCases) {
        BackendClient& caller = client(access.who);
        const AccessOutcome outcome = outcomeOf([&]() -> int {
            switch (access.op) {
            case PostOp::read: return int(await(caller.from(devbackend::kAppContentPostsTable).select().rows()).size());
            case PostOp::insert:
                return int(await(caller.from(devbackend::kAppContentPostsTable).insert(Json{{"id", "mine"}, {"slug", "mine"}}).select().rows()).size());
            case PostOp::update:
                // No post has the id none, so the filter matches each of them, and an answer of
                // zero rows comes from the access rules and not from the filter.
                return int(await(caller.from(devbackend::kAppContentPostsTable).update(Json{{"kind", "legal"}}).neq(QStringLiteral("id"), "none").select().rows()).size());
            case PostOp::remove:
                return int(await(caller.from(devbackend::kAppContentPostsTable).remove().neq(QStringLiteral("id"), "none").select().rows()).size());
            case PostOp::listBoard: return int(content(access.who, "board", "ko-KR")["items"].size());
            case PostOp::detail:
                return await(caller.rpc(QStringLiteral("get_app_content_detail_v1"),
                                        Json{{"p_slug", "spring"}, {"p_locale", "en-US"}, {"p_platform", "windows"}, {"p_app_version", "1.0.0"},
                                             {"p_capabilities", capabilitiesJson()}}))["item"].is_object() ? 1 : 0;
            case PostOp::countView:
                await(caller.rpc(QStringLiteral("increment_app_content_view_v1"), Json{{"p_post_id", "post-1"}}));
                return 0;
            }
            return -1;
        });
        EXPECT_EQ(outcome, access.outcome) << "case " << int(&access - kPostAccessCases) << ", " << nameOf(access.who);
    }
    // countView ran once signed out and once signed in, both times on post-1, so that counter
    // stands at 2 and the others at 0.
    for (const Json& row : backend().rows(devbackend::kAppContentPostsTable)) {
        if (jsonString(row["id"]) == QLatin1String("post-1")) EXPECT_EQ(row["view_count"], 2);
        else EXPECT_EQ(row["view_count"], 0);
    }
}

TEST_F(AnnouncementBackendTest, EachSurfaceGetsItsLivePostsInOrderInTheAskedLanguage) {
    // Of the six posts the board shows two: later is not yet published, archived has ended, secret
    // is of a kind outside the capabilities, and off-board has its board flag off. event precedes
    // spring, being both pinned and newer.
    EXPECT_EQ(slugsOf(content(Caller::signedOut, "board", "en-US")), QStringList({"event", "spring"}));
    EXPECT_EQ(slugsOf(content(Caller::signedOut, "dashboard_banner", "ko-KR")), QStringList({"event", "off-board"}));
    EXPECT_EQ(slugsOf(content(Caller::signedOut, "startup_popup", "ko-KR")), QStringList({"event"}));
    EXPECT_TRUE(slugsOf(content(Caller::signedOut, "board", "ko-KR", capabilitiesJson(false))).isEmpty());
    const Json board = content(Caller::signedIn, "board", "en-US");
    // spring has ko and en, event has ja alone. Asking for en gives en for spring but ja for
    // event; asking for ja gives ko for spring.
    EXPECT_EQ(jsonString(board["items"][1]["title"]), "Spring notice");
    EXPECT_EQ(jsonString(board["items"][1]["resolved_locale"]), "en");
    EXPECT_EQ(jsonString(board["items"][0]["resolved_locale"]), "ja") << "the one language it has";
    EXPECT_EQ(jsonString(content(Caller::signedIn, "board", "ja-JP")["items"][1]["resolved_locale"]), "ko");
    EXPECT_TRUE(board.contains("next_cursor"));
    // The doubled backslash makes this a literal backslash and n, not a line break, and the text
    // must come back as it was stored.
    EXPECT_EQ(jsonString(content(Caller::signedIn, "board", "ko-KR")["items"][1]["summary"]), "첫 줄\\n둘째 줄");
    QStringList keys;
    for (auto it = board["items"][0].begin(); it != board["items"][0].end(); ++it) keys.append(QString::fromStdString(it.key()));
    keys.sort();
    // The same keys as the hosted procedure's (hosted_schema_test).
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              "action,archive_at,banner_ends_at,banner_starts_at,banner_visibility_policy,body,cta_label,display_revision,ends_at,id,"
              "image_url,kind,payload,pinned,popup,popup_ends_at,popup_starts_at,priority,published_at,resolved_locale,slug,starts_at,"
              "summary,surfaces,title");
    EXPECT_THROW(content(Caller::signedIn, "sidebar", "ko-KR"), BackendError);
}

}  // namespace
}  // namespace quillet
