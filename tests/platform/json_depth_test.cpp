/*
 * Checks that text nested past the depth limit is refused, that brackets inside a string do not
 * count as nesting, and that a deep value built by hand can be released. The limit tests feed runs
 * of brackets to parseJson, which signals a refusal with a discarded value, and to
 * parseJsonResult, which returns a message that tells excess depth from broken syntax.
 */
#include "base/json.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// nested(2, "x") gives [[x]]; without inner the innermost array is empty.
QByteArray nested(int depth, const QByteArray& inner = {}) {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(JsonDepthTest, NestingPastTheLimitIsRefusedWithAClearFailure) {
    // The limit itself is still accepted; one level more is the first refused.
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth)).is_array());
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth + 1)).is_discarded());
    EXPECT_TRUE(parseJson(nested(100000)).is_discarded());
    EXPECT_TRUE(parseJson("{\"a\":" + QByteArray(600, '{') + QByteArray(600, '}') + "}").is_discarded());

    const Result<Json> deep = parseJsonResult(nested(100000));
    ASSERT_TRUE(deep.isFailure());
    EXPECT_EQ(deep.message(), QStringLiteral("JSON nested deeper than 512 levels"));
    const Result<Json> broken = parseJsonResult("{\"a\": ");
    ASSERT_TRUE(broken.isFailure());
    EXPECT_TRUE(broken.message().startsWith(QStringLiteral("Malformed JSON: ")));
    EXPECT_EQ(parseJsonResult("{\"a\": [1]}").value()["a"][0], 1);
}

TEST(JsonDepthTest, BracketsInsideStringsAreNotNesting) {
    const QByteArray text = "{\"memo\": \"" + QByteArray(5000, '[') + "\\\"" + QByteArray(5000, '{') + "\"}";
    const Json value = parseJson(text);
    ASSERT_TRUE(value.is_object());
    // 5000 brackets, one quote decoded from its two-character escape, and 5000 braces make 10001.
    EXPECT_EQ(value["memo"].get<std::string>().size(), 10001u);
}

// A value built deep in code (no parser involved) is still freed without
// recursing once per level.
TEST(JsonDepthTest, ADeepValueIsDestroyedWithoutExhaustingTheStack) {
    Json value = Json::array();
    for (int i = 0; i < 200000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    value = Json();
    EXPECT_TRUE(value.is_null());
}

}  // namespace
}  // namespace quillet
