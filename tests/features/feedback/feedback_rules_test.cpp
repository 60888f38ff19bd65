/*
 * Checks three pure steps of the feedback feature by comparing return values: validating a message
 * with its optional e-mail and consent tick, turning a submission into its JSON body, and
 * filtering query parameters into an attribution. Validation and attribution run from tables whose
 * row names are printed on a mismatch, so one broken rule can be told from its neighbours. The
 * body test fills one submission, reads its keys, then empties the optional parts of the same
 * object and reads it again.
 */
#include "features/feedback/domain/feedback_entry_attribution.h"
#include "features/feedback/domain/feedback_error_codes.h"
#include "features/feedback/domain/feedback_submission.h"
#include "features/feedback/domain/submit_feedback_use_case.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

namespace e = feedback_errors;

// The rules run in the order empty message, message too long, bad e-mail, missing consent, and the
// first one broken gives the code. Swapping two of them would change the answer for input that
// breaks both.
TEST(FeedbackValidationTest, EachRuleInItsOrder) {
    // Exactly the longest message accepted. Length counts after trimming: two blanks on either
    // side make 2004 units and still pass, while "b " makes 2002 units, trims to 2001 and is
    // refused.
    const QString full(2000, QLatin1Char('a'));
    struct Case {
        const char* name;
        QString message;
        std::optional<QString> email;
        bool consent;
        // No value means the input is accepted.
        std::optional<QString> code;
    };
    const Case cases[] = {
        {"blanks", QStringLiteral(" \n\t\u3000 "), std::nullopt, false, e::kEmptyMessage},
        {"2000 units after trimming", QStringLiteral("  ") + full + QStringLiteral("  "), std::nullopt, false, std::nullopt},
        {"2001 units after trimming", full + QStringLiteral("b "), std::nullopt, false, e::kMessageTooLong},
        {"too long beats a bad e-mail", full + QStringLiteral("b"), QStringLiteral("x"), false, e::kMessageTooLong},
        {"an e-mail of blanks is none, tick or not", QStringLiteral("hi"), QStringLiteral("   "), false, std::nullopt},
        {"no full stop after the at sign", QStringLiteral("hi"), QStringLiteral("a.b@example"), true, e::kInvalidEmail},
        {"two at signs", QStringLiteral("hi"), QStringLiteral("a@b@example.com"), true, e::kInvalidEmail},
        {"a blank inside", QStringLiteral("hi"), QStringLiteral("a b@example.com"), true, e::kInvalidEmail},
        {"an ideographic space inside", QStringLiteral("hi"), QStringLiteral("a\u3000b@example.com"), true, e::kInvalidEmail},
        {"nothing after the full stop", QStringLiteral("hi"), QStringLiteral("a@example."), true, e::kInvalidEmail},
        {"valid without the tick", QStringLiteral("hi"), QStringLiteral(" a@example.com "), false, e::kContactConsentRequired},
        {"both problems: the e-mail one", QStringLiteral("hi"), QStringLiteral("a@example"), false, e::kInvalidEmail},
        {"valid with the tick", QStringLiteral("hi"), QStringLiteral("a@example.com"), true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubmitFeedbackUseCase::validate(c.message, c.email, c.consent), c.code) << c.name;
}

TEST(FeedbackSubmissionTest, BodyKeysInOrderAndOptionalOnesOnlyWhenPresent) {
    FeedbackSubmission submission;
    submission.type = AppFeedbackType::bug;
    submission.message = QStringLiteral("It crashes");
    submission.contactEmail = QStringLiteral("a@example.com");
    submission.contactConsent = true;
    submission.deviceId = QStringLiteral("device-1");
    submission.appVersion = QStringLiteral("1.2.0+7");
    submission.platform = QStringLiteral("linux");  // the constants go out, not the members
    submission.os = QStringLiteral("linux");
    submission.osVersion = QStringLiteral("12");
    submission.locale = QStringLiteral("ko-KR");
    submission.sourceScreen = QStringLiteral("more");
    submission.diagnostics = Json{{"schema_version", 1}, {"failed_blocks", "none"}};

    // The comparison depends on order, and the expected order is not alphabetical, so Json has to
    // keep its keys in the order of insertion.
    std::vector<std::string> keys;
    const Json body = submission.toJson();
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "message", "contact_email", "contact_consent", "device_id", "app_version",
                                              "platform", "os", "os_version", "locale", "source_screen", "diagnostics"}));
    EXPECT_EQ(body["type"], "bug");
    EXPECT_EQ(body["platform"], "desktop");
    EXPECT_EQ(body["os"], "windows");
    EXPECT_EQ(body["contact_consent"], true);

    submission.contactEmail.reset();
    submission.sourceScreen.reset();
    // Diagnostics have no unset state here; an empty object is what leaves the key out.
    submission.diagnostics = Json::object();
    const Json bare = submission.toJson();
    for (const char* key : {"contact_email", "source_screen", "diagnostics"}) EXPECT_FALSE(bare.contains(key)) << key;
    // Twelve keys less the three optional ones. The consent key stays even though the e-mail it
    // belongs to is gone.
    EXPECT_EQ(bare.size(), 9u);
}

// A value that fails its rule leaves its own field unset and raises no error, so an expected {}
// means that nothing was kept.
TEST(FeedbackEntryAttributionTest, OnlyKnownValuesAreKept) {
    using Query = QMap<QString, QString>;
    // Ids may hold capitals and come back in the case given, whereas a slug with a capital is
    // dropped.
    const QString uuid = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    struct Case {
        const char* name;
        Query query;
        FeedbackEntryAttribution expected;
    };
    // Values are trimmed first and then matched with case: "  more_tab " is kept as "more_tab",
    // "More_tab" is not. An id of 80 characters is the longest kept.
    const Case cases[] = {
        {"no parameters", {}, {}},
        {"a source in another case", {{"source", "More_tab"}}, {}},
        {"a source with blanks around it", {{"source", "  more_tab "}}, {.source = "more_tab"}},
        {"an announcement's five",
         {{"source", "app_content"}, {"source_surface", "startup_popup"}, {"ref_content_id", "post_12"}, {"ref_slug", "new-year-2027"},
          {"ref_kind", "event"}},
         {.source = "app_content", .sourceSurface = "startup_popup", .refContentId = "post_12", .refSlug = "new-year-2027",
          .refKind = "event"}},
        {"slugs with a capital or a trailing hyphen", {{"ref_slug", "Abc"}}, {}},
        {"a slug ending in a hyphen", {{"ref_slug", "abc-"}}, {}},
        {"an 81-character id", {{"ref_content_id", QString(81, QLatin1Char('a'))}}, {}},
        {"an 80-character id", {{"ref_content_id", QString(80, QLatin1Char('a'))}}, {.refContentId = QString(80, QLatin1Char('a'))}},
        {"a capital UUID", {{"ref_content_id", uuid}}, {.refContentId = uuid}},
        {"an id with a full stop", {{"ref_content_id", "a.b"}}, {}},
        {"an unknown surface and kind", {{"source_surface", "Board"}, {"ref_kind", "promo"}}, {}},
        {"an empty value", {{"source_surface", "  "}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedbackEntryAttribution::fromQuery(c.query), c.expected) << c.name;
}

}  // namespace
}  // namespace quillet
