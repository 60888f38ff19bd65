/*
 * Checks how a JSON object becomes an AppContentPost and how the announcement repository turns
 * backend replies into results. The table test sends small objects through fromJson and judges
 * each post with its own predicate. The repository tests run over a real client against the
 * development backend: a test scripts what a procedure answers, awaits the repository call, then
 * reads the Result and the captured log. Scripted answers and injected faults act on the calls
 * that follow them, so the order of steps within a test matters.
 */
#include "features/announcement/data/supabase_announcement_repository.h"
#include "features/announcement/domain/app_content_post.h"

#include "base/json.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

// Lays the given fields over a minimal object, so a case names only what it is about. A field with
// the same key replaces the default: {"id", 42} leaves the slug "s1" and puts the number 42 where
// "p1" was.
AppContentPost postOf(Json fields) {
    Json object{{"id", "p1"}, {"slug", "s1"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) object[it.key()] = it.value();
    return AppContentPost::fromJson(object);
}

// One row of the reading table. A predicate instead of an expected value lets each row look at a
// different member, or at several at once; the label is what identifies the row when it fails.
struct ReadingCase {
    const char* label;
    Json fields;
    std::function<bool(const AppContentPost&)> holds;
};

// The doubled backslashes put a backslash and a letter into the JSON value, so fromJson itself has
// to make the line breaks: "a\\r\\nb\\rc" ends as three lines parted by plain newlines. Summary
// text keeps its outer blanks, yet one made of nothing but blanks or escaped breaks reads as
// absent. A kind must match exactly, so "Legal" and " legal" fall back to notice, while an
// action's type and url are trimmed before use.
TEST(AppContentPostTest, EachMemberFollowsItsReadingRule) {
    // Numbers may arrive as text, and 2.9 loses its fraction to become 2. Flags are stricter: the
    // text "true" does not enable a popup, and the number 1 does not enable the banner, while a
    // board value of the wrong kind leaves the board on. Exposure days of zero or less read as no
    // value. 1741564800000 is midnight UTC on 10 March 2025 in milliseconds; the date without a
    // zone is compared with a local QDateTime instead.
    const ReadingCase cases[] = {
        {"number id as text", {{"id", 42}}, [](const AppContentPost& p) { return p.id == "42"; }},
        {"escaped line break", {{"summary", "First.\\nSecond."}}, [](const AppContentPost& p) { return p.summary == "First.\nSecond."; }},
        {"escaped crlf and cr", {{"body", "a\\r\\nb\\rc"}}, [](const AppContentPost& p) { return p.body == "a\nb\nc"; }},
        {"kept untrimmed", {{"summary", "  hi "}}, [](const AppContentPost& p) { return p.summary == "  hi "; }},
        {"blank summary absent", {{"summary", "   "}}, [](const AppContentPost& p) { return !p.summary; }},
        {"escape-only summary absent", {{"summary", " \\n \\r\\n "}}, [](const AppContentPost& p) { return !p.summary; }},
        {"revision as text", {{"display_revision", "3"}}, [](const AppContentPost& p) { return p.displayRevision == 3; }},
        {"revision truncated", {{"display_revision", 2.9}}, [](const AppContentPost& p) { return p.displayRevision == 2; }},
        {"revision missing", Json::object(), [](const AppContentPost& p) { return p.displayRevision == 1; }},
        {"kind capitalised", {{"kind", "Legal"}}, [](const AppContentPost& p) { return p.kind == AppContentKind::notice; }},
        {"kind with a blank", {{"kind", " legal"}}, [](const AppContentPost& p) { return p.kind == AppContentKind::notice; }},
        {"kind legal", {{"kind", "legal"}}, [](const AppContentPost& p) { return p.kind == AppContentKind::legal; }},
        {"popup missing", Json::object(),
         [](const AppContentPost& p) { return !p.popup.enabled && p.popup.frequency == AppContentPopupFrequency::once && !p.popup.cooldownHours; }},
        {"popup enabled as text", {{"popup", {{"enabled", "true"}, {"frequency", "every_launch"}}}},
         [](const AppContentPost& p) { return !p.popup.enabled && p.popup.frequency == AppContentPopupFrequency::everyLaunch; }},
        {"popup cooldown", {{"popup", {{"enabled", true}, {"frequency", "cooldown"}, {"cooldown_hours", "24"}}}},
         [](const AppContentPost& p) { return p.popup.enabled && p.popup.cooldownHours == 24; }},
        {"board as text", {{"surfaces", {{"board", "no"}, {"banner", 1}}}},
         [](const AppContentPost& p) { return p.surfaces.board && !p.surfaces.banner; }},
        {"external action trimmed", {{"action", {{"type", " external "}, {"url", "  https://example.com/a  "}}}},
         [](const AppContentPost& p) {
             // Type and address both arrive with blanks around them, so this holds only if each is
             // trimmed.
             return p.action.type == AppContentActionType::external && p.action.url == QUrl(QStringLiteral("https://example.com/a"));
         }},
        {"action type number", {{"action", {{"type", 5}, {"target", "  "}}}},
         [](const AppContentPost& p) { return p.action.type == AppContentActionType::detail && !p.action.target; }},
        {"show_badge FALSE", {{"payload", {{"show_badge", "FALSE"}}}}, [](const AppContentPost& p) { return !p.showsBadge(); }},
        {"show_badge other text", {{"payload", {{"show_badge", "no"}}}}, [](const AppContentPost& p) { return p.showsBadge(); }},
        {"expose_days padded", {{"payload", {{"expose_days", " 7 "}}}}, [](const AppContentPost& p) { return p.bannerExposeDays() == 7; }},
        {"expose_days zero", {{"payload", {{"expose_days", 0}}}}, [](const AppContentPost& p) { return !p.bannerExposeDays(); }},
        {"expose_days negative", {{"payload", {{"expose_days", -2}}}}, [](const AppContentPost& p) { return !p.bannerExposeDays(); }},
        {"zoned date in UTC", {{"published_at", "2025-03-10T00:00:00Z"}},
         [](const AppContentPost& p) { return p.publishedAt && p.publishedAt->toMSecsSinceEpoch() == 1741564800000LL; }},
        {"unzoned date local", {{"published_at", "2025-03-10T09:00:00"}},
         [](const AppContentPost& p) { return p.publishedAt == QDateTime(QDate(2025, 3, 10), QTime(9, 0)); }},
        {"bad date absent", {{"starts_at", "soon"}}, [](const AppContentPost& p) { return !p.startsAt; }},
        {"policy hide_after_detail", {{"banner_visibility_policy", "hide_after_detail"}},
         [](const AppContentPost& p) { return p.bannerVisibilityPolicy == AppContentBannerVisibilityPolicy::hideAfterDetail; }},
    };
    // An expectation, not an assertion, so a failing row is named and the rows after it still run.
    for (const ReadingCase& reading : cases) EXPECT_TRUE(reading.holds(postOf(reading.fields))) << reading.label;
    EXPECT_EQ(textFormOf(AppContentKind::notice), "AppContentKind.notice");
    EXPECT_EQ(textFormOf(AppContentPopupFrequency::oncePerAppVersion), "AppContentPopupFrequency.oncePerAppVersion");
}

// The repository over the real client and the development backend, whose
// procedures answer what each case scripts.
class AnnouncementRepositoryTest : public test::DevBackendFixture {
protected:
    // The client becomes shared here because the data source receives it too, beside the fixture's
    // own member.
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = std::shared_ptr<BackendClient>(newClient());
        repository = std::make_unique<SupabaseAnnouncementRepository>(SupabaseAnnouncementRemoteDataSource(client));
    }
    // Makes the procedure give the same JSON to each call, whatever its arguments. The handler
    // holds its own copy of the reply, so it stays valid after this method returns. Calling again
    // with the same name has to replace the earlier reply, which the tests below rely on. No user
    // is required because the client is used without signing in.
    void answer(const char* procedure, Json reply) {
        backend().registerProcedure({.name = QLatin1String(procedure),
                                     .handler = [reply](const devbackend::ProcedureCall&) { return reply; },
                                     .requiresUser = false});
    }
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<SupabaseAnnouncementRepository> repository;
};

// A failure has two layers: a fixed message for the caller, and an exception whose text is kept
// for the log.
TEST_F(AnnouncementRepositoryTest, ListsKeepTheReadablePostsAndFailuresCarryOneMessage) {
    test::LogCapture log;
    const Json post{{"id", 7}, {"slug", "spring"}, {"title", "Spring"}};
    // Of these five items only the third survives: a number and a text are no objects, one object
    // lacks a slug and the last has an empty one. Unreadable items are dropped without failing the
    // list.
    answer("get_app_content_v1", Json{{"items", Json::array({12, "text", post, Json{{"id", "x"}}, Json{{"id", "y"}, {"slug", ""}}})}});
    Result<QList<AppContentPost>> listed = await(repository->fetchContent(AppContentRequest{}));
    ASSERT_TRUE(listed.isSuccess());
    ASSERT_EQ(listed.value().size(), 1);
    EXPECT_EQ(listed.value()[0].id, "7");
    EXPECT_EQ(listed.value()[0].title, "Spring");

    // Items of the wrong kind still count as a readable answer with no posts, unlike the array
    // reply further down, where the answer itself is no object.
    answer("get_app_content_v1", Json{{"items", "none"}});
    listed = await(repository->fetchContent(AppContentRequest{}));
    ASSERT_TRUE(listed.isSuccess());
    EXPECT_TRUE(listed.value().isEmpty());

    // An answer that is no object, and a refusal of the backend.
    answer("get_app_content_v1", Json::array());
    listed = await(repository->fetchContent(AppContentRequest{}));
    ASSERT_TRUE(listed.isFailure());
    EXPECT_EQ(listed.message(), "announcement_load_failed");
    EXPECT_EQ(describeException(listed.exception()), "Invalid app content response: []");
    EXPECT_TRUE(log.contains(QStringLiteral("[AnnouncementRepo] fetch failed: Invalid app content response: []")));
    // The fault is bound to the path of the detail procedure. Only the start of its log line is
    // compared, since what follows depends on the backend's error.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/rpc/get_app_content_detail_v1")});
    const Result<std::optional<AppContentPost>> refused = await(repository->fetchDetail(AppContentDetailRequest{}));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.message(), "announcement_load_failed");
    EXPECT_TRUE(log.contains(QStringLiteral("[AnnouncementRepo] fetch detail failed: ")));
}

// A null item is a valid answer, so success and presence are separate questions: the caller must
// look into the optional even after isSuccess().
TEST_F(AnnouncementRepositoryTest, ADetailWithoutItemIsASuccessWithoutPostAndViewCountsNeverFail) {
    answer("get_app_content_detail_v1", Json{{"item", nullptr}});
    Result<std::optional<AppContentPost>> detail = await(repository->fetchDetail(AppContentDetailRequest{}));
    ASSERT_TRUE(detail.isSuccess());
    EXPECT_FALSE(detail.value().has_value());
    answer("get_app_content_detail_v1", Json{{"item", {{"id", "p"}, {"slug", "s"}, {"body", "a\\nb"}}}});
    detail = await(repository->fetchDetail(AppContentDetailRequest{}));
    ASSERT_TRUE(detail.isSuccess() && detail.value().has_value());
    EXPECT_EQ(detail.value()->body, "a\nb");

    test::LogCapture log;
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/rpc/increment_app_content_view_v1")});
    // The test ends here if the refused call throws, so this line proves that a failed count stays
    // inside the repository, with the log line as its trace.
    await(repository->incrementViewCount(QStringLiteral("p")));
    EXPECT_TRUE(log.contains(QStringLiteral("[AnnouncementRepo] view count increment failed: ")));
}

}  // namespace
}  // namespace quillet
