/*
 * Renders texts with placeholders against a small payload and parses whole replies into reports. A
 * text either comes out complete or is refused with a reason and the offending path or character.
 * The parsing tests send replies through the same rules, collect the refusals through a callback
 * and compare the surviving sections with the report. A last table maps scope strings to surface
 * names.
 */
#include "features/ai_report/domain/ai_report_narrative.h"

#include "base/json.h"
#include "core/currency/currency_formatter.h"
#include "features/ai_report/domain/ai_report_surface.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

// A cycle of the payload, reduced to what the templates below point at.
Json narrativeFixture() {
    Json categories = Json::array();
    // Eight names fill indexes 0 to 7, so categories[9] below lies outside the array. The first
    // ends in a vowel and the second in a consonant, which call for different particles.
    const char* names[] = {"커피", "교통", "식비", "주거", "카페", "쇼핑", "의료", "기타"};
    for (const char* name : names) categories.push_back(Json{{"name", name}, {"amount", 1000}, {"sharePct", 12}});
    return Json{{"period", {{"start", "2025-03-01"}, {"end", "2025-03-31"}, {"remainingDays", 12}}},
                {"budget", {{"total", 300000}, {"spent", 52000}, {"usagePct", 35}, {"paceIndex", 121}}},
                {"categories", categories},
                {"prev", {{"spent", 67000}, {"deltaAmount", -15000}}},
                {"driver", {{"bigItems", Json::array({Json{{"vsAvgX", nullptr}, {"vsCategoryAvgX", 2.0}}})}}},
                {"flags", {{"dataThin", false}}}};
}

const CurrencyFormatter& won() {
    static const CurrencyFormatter formatter(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    return formatter;
}

TEST(AiReportNarrativeTest, RenderingFillsFormatsAndRefusesWhatThePayloadLacks) {
    using Tweak = std::function<void(Json&)>;
    const Tweak asIs = [](Json&) {};
    // The value is captured by copy because the returned function runs later, when this call's
    // parameter is gone.
    auto pace = [](int value) -> Tweak { return [value](Json& p) { p["budget"]["paceIndex"] = value; }; };
    struct Case {
        const char* locale;
        const char* text;
        Tweak tweak;
        const char* rendered;  // or null when refused
        AiReportRejectReason reason = AiReportRejectReason::unknownPath;
        const char* detail = "";
    };
    // A particle after a placeholder is fitted to the value as read aloud: 121 takes 을 but 로,
    // while 3 turns 로 into 으로. A null on the way to budget.total gives unknownPath, a null at the
    // end of a path nullValue. A whole array counts as unknown too. Formatted values bring their
    // own unit, so a percent sign typed after 35% is absorbed, and the minus of -15,000 is
    // dropped.
    const Case cases[] = {
        {"ko", "이번 주기 {{budget.usagePct}}를 썼어요", asIs, "이번 주기 35%를 썼어요"},
        {"ko", "{{budget.spent}}를", asIs, "52,000원을"},
        {"ko", "{{period.remainingDays}}일 남았어요", asIs, "12일 남았어요"},
        {"ko", "{{budget.usagePct}} % 썼어요", asIs, "35% 썼어요"},
        {"en", "{{period.remainingDays}} days left", [](Json& p) { p["period"]["remainingDays"] = 1; }, "1 days left"},
        {"en", "{{period.remainingDays}} days left", asIs, "12 days left"},
        {"ko", "3일 남았어요", asIs, nullptr, AiReportRejectReason::rawDigit, "3"},
        {"ko", "{{budget.total}}", [](Json& p) { p["budget"] = nullptr; }, nullptr, AiReportRejectReason::unknownPath, "budget.total"},
        {"ko", "{{driver.bigItems[0].vsAvgX}}배", asIs, nullptr, AiReportRejectReason::nullValue, "driver.bigItems[0].vsAvgX"},
        {"ko", "{{categories[9].name}}", asIs, nullptr, AiReportRejectReason::unknownPath, "categories[9].name"},
        {"ko", "{{categories}}", asIs, nullptr, AiReportRejectReason::unknownPath, "categories"},
        {"ko", "{{ budget.usagePct }} 사용", asIs, "35% 사용"},
        {"ko", "{budget.usagePct} 사용", asIs, nullptr, AiReportRejectReason::unknownPath, "{"},
        {"ko", "지난 주기보다 {{prev.deltaAmount}} 줄었어요", asIs, "지난 주기보다 15,000원 줄었어요"},
        {"ko", "평소의 {{driver.bigItems[0].vsCategoryAvgX}}예요", asIs, "평소의 2배예요"},
        {"en", "{{driver.bigItems[0].vsCategoryAvgX}} the usual", asIs, "2x the usual"},
        {"ja", "{{driver.bigItems[0].vsCategoryAvgX}}", [](Json& p) { p["driver"]["bigItems"][0]["vsCategoryAvgX"] = 2.5; }, "2.5倍"},
        {"ko", "{{period.start}}부터", asIs, "3월 1일부터"},
        {"en", "since {{period.start}}", asIs, "since Mar 1"},
        {"ko", "{{categories[0].name}}이에요", asIs, "커피가에요"},
        {"ko", "{{categories[1].name}}는데", asIs, "교통은데"},
        {"ko", "{{budget.paceIndex}}로 가고 있어요", asIs, "121로 가고 있어요"},
        {"ko", "{{budget.paceIndex}}으로", asIs, "121로"},
        {"ko", "{{budget.paceIndex}}로", pace(7), "7로"},
        {"ko", "{{budget.paceIndex}}로", pace(8), "8로"},
        {"ko", "{{budget.paceIndex}}로", pace(3), "3으로"},
        {"ko", "{{budget.paceIndex}}을", asIs, "121을"},
        {"ko", "{{budget.paceIndex}}를", pace(3), "3을"},
        {"ko", "{{budget.paceIndex}}이", pace(2), "2가"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        // A fresh payload for each row, since the tweak edits it in place and would otherwise leak
        // into later rows.
        Json payload = narrativeFixture();
        c.tweak(payload);
        const AiReportTextResult result =
            renderAiReportText(won(), QString::fromLatin1(c.locale), payload, QString::fromUtf8(c.text));
        if (c.rendered) {
            // Leaves the test on a refusal, because the next line dereferences a text that would
            // not be there.
            ASSERT_TRUE(result.accepted()) << result.detail.toStdString();
            EXPECT_EQ(*result.text, QString::fromUtf8(c.rendered));
        } else {
            ASSERT_FALSE(result.accepted()) << result.text->toStdString();
            EXPECT_EQ(result.reason, c.reason);
            EXPECT_EQ(result.detail, QString::fromUtf8(c.detail));
        }
    }
}

TEST(AiReportNarrativeTest, FinalConsonantsOfDigitsFollowHowTheyAreRead) {
    // The result is a position in Unicode's list of final consonants, 0 meaning none: 원 gives 4
    // and 일 gives 8. Digits go by their Korean reading; 1, 7 and 8 end in ㄹ, which must be told
    // apart because 로 follows it as it follows a vowel. 0, 3 and 6 share the 1 although their
    // consonants differ.
    const std::pair<const char*, int> cases[] = {{"1", 8}, {"7", 8}, {"8", 8}, {"0", 1}, {"3", 1}, {"6", 1},
                                                 {"2", 0}, {"%", 0}, {"원", 4}, {"일", 8}, {"", 0}};
    for (const auto& [value, index] : cases) EXPECT_EQ(_finalConsonant(QString::fromUtf8(value)), index) << value;
}

struct Rejections {
    std::vector<std::pair<AiReportRejectReason, QString>> seen;
    AiReportRejected callback() {
        // The callback holds a pointer to this object, which must therefore stay alive and in
        // place while the callback can be called.
        return [this](AiReportRejectReason reason, const QString& detail) { seen.emplace_back(reason, detail); };
    }
};

Result<AiReportEntity> parse(const Json& reply, Rejections& rejections) {
    return parseAiReport(QStringLiteral("fp"), won(), QStringLiteral("ko"), rejections.callback(), narrativeFixture(), reply);
}

TEST(AiReportNarrativeTest, ParsingKeepsTheFirstValidSectionOfEachIdInItsOrder) {
    Rejections rejections;
    // Action comes first here but second in the report. The first main is refused for its digit 2,
    // so the second is taken and the third ignored. The unknown id, the bare string and the extra
    // key vanish without a callback. The third tip would be valid but lies past the two that are
    // read. That leaves two refusals, the digit and the missing path.
    const Json reply{{"headline", "이번 주기 요약"},
                     {"sections", Json::array({Json{{"id", "action"}, {"body", "하루 {{budget.spent}} 이하로"}},
                                               Json{{"id", "main"}, {"body", "2번째 문장"}},
                                               Json{{"id", "main"}, {"body", "{{budget.usagePct}}를 썼어요"}},
                                               Json{{"id", "main"}, {"body", "또 다른 요약"}},
                                               Json{{"id", "other"}, {"body", "무시"}}, "not an object"})},
                     {"tips", Json::array({"{{nothing.here}}", "  ", "{{budget.usagePct}}가 넘으면 조심"})},
                     {"extra", 1}};
    const Result<AiReportEntity> report = parse(reply, rejections);
    ASSERT_TRUE(report.isSuccess()) << report.message().toStdString();
    ASSERT_EQ(report.value().sections.size(), 2);
    EXPECT_EQ(report.value().sections[0], (AiReportSection{"main", "35%를 썼어요"}));
    EXPECT_EQ(report.value().sections[1], (AiReportSection{"action", "하루 52,000원 이하로"}));
    EXPECT_EQ(report.value().headline, "이번 주기 요약");
    EXPECT_EQ(report.value().fingerprint, "fp");
    // Only the first two tips are looked at; a blank one is dropped unreported.
    EXPECT_TRUE(report.value().tips.isEmpty());
    ASSERT_EQ(rejections.seen.size(), 2u);
    EXPECT_EQ(rejections.seen[0], std::make_pair(AiReportRejectReason::rawDigit, QStringLiteral("2")));
    EXPECT_EQ(rejections.seen[1], std::make_pair(AiReportRejectReason::unknownPath, QStringLiteral("nothing.here")));
}

TEST(AiReportNarrativeTest, ARepliesFailsWholeOnALongHeadlineOrWithoutSections) {
    // A valid section, so that the headline rows below succeed or fail by their headline alone.
    const Json section = Json::array({Json{{"id", "main"}, {"body", "요약"}}});
    struct Case {
        const char* name;
        Json reply;
        const char* failure;  // null: accepted
        int rejected;
    };
    // Lengths count UTF-16 units. A headline of 61 fails the reply without a callback, whereas one
    // refused for its placeholder is reported once and leaves the report standing. Sections that
    // are too long or not a list are dropped unreported, hence a failure with 0 refusals.
    const Case cases[] = {
        {"61 units", Json{{"headline", QString(61, QChar(u'가'))}, {"sections", section}},
         "ai_report_empty_narrative: headline too long: 61", 0},
        {"60 units", Json{{"headline", QString(60, QChar(u'가'))}, {"sections", section}}, nullptr, 0},
        {"a rejected headline is empty", Json{{"headline", "{{x}}"}, {"sections", section}}, nullptr, 1},
        {"every section rejected",
         Json{{"sections", Json::array({Json{{"id", "main"}, {"body", "3일"}}, Json{{"id", "notable"}, {"body", "{{budget.none}}"}}})}},
         "ai_report_empty_narrative: no valid sections after validation", 2},
        {"sections of the wrong type", Json{{"headline", "요약"}, {"sections", "main"}},
         "ai_report_empty_narrative: no valid sections after validation", 0},
        {"a section over 140 units", Json{{"sections", Json::array({Json{{"id", "main"}, {"body", QString(141, QChar(u'가'))}}})}},
         "ai_report_empty_narrative: no valid sections after validation", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rejections rejections;
        const Result<AiReportEntity> report = parse(c.reply, rejections);
        if (c.failure) {
            ASSERT_TRUE(report.isFailure());
            EXPECT_EQ(report.message(), c.failure);
        } else {
            ASSERT_TRUE(report.isSuccess()) << report.message().toStdString();
        }
        EXPECT_EQ(int(rejections.seen.size()), c.rejected);
    }
}

TEST(AiReportNarrativeTest, SurfacesOfScopes) {
    // A prefix must end at a colon or at the end of the scope: statsx is unknown, not stats. The
    // group or custom id after it does not reach the surface name.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {QStringLiteral("stats"), "stats"},          {QStringLiteral("stats:shared:g1"), "stats_shared"},
        {QStringLiteral("personal"), "budget_report"}, {QStringLiteral("shared:g1"), "budget_report_shared"},
        {QStringLiteral("custom:c1"), "custom_budget"}, {std::nullopt, "unknown"},
        {QStringLiteral("statsx"), "unknown"},
    };
    for (const auto& [scope, surface] : cases) EXPECT_EQ(aiReportSurfaceOf(scope), surface) << scope.value_or("none").toStdString();
}

}  // namespace
}  // namespace quillet
