/*
 * Covers the steps that turn an AI reply into payment data: pulling text and payment objects out
 * of loosely formed JSON, converting them with defaults for absent fields, and matching the
 * payment method to a stored one before the data becomes an expense record. It also checks how
 * error replies become ApiError values, with a fake clock fixing the day from which a rate limit's
 * reset is worked out.
 */
#include "base/error.h"
#include "platform/clock/fake_clock.h"
#include "services/ai_payment_method_names.h"
#include "services/api_error.h"
#include "services/gemini_reply_text.h"
#include "services/parsed_payment_data.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {
const QStringList kCategories{QStringLiteral("식비"), QStringLiteral("카페")};
}

TEST(ParsedPaymentDataTest, FromJsonDefaultsAndConversions) {
    // Empty or blank optional fields count as absent. An item without a name is dropped, a missing
    // quantity becomes 1 and 2.9 is cut to 2. A missing total is filled in from the unit price,
    // but a given one stands: 1800 is kept although 2 x 1000 is 2000.
    const ParsedPaymentData payment = ParsedPaymentData::fromJson(
        parseJson(R"({"amount": 120.7, "time": "", "cardName": "", "memo": "  ", "paymentMethod": " 현금 ",
                      "items": [{"name": "라떼", "unitPrice": 1500}, {"name": "", "unitPrice": 9},
                                {"name": "빵", "quantity": 2.9, "unitPrice": 1000, "totalPrice": 1800}]})"),
        kCategories);
    EXPECT_EQ(payment.amount, 120.7);  // cents are kept
    EXPECT_EQ(payment.category, "기타");
    EXPECT_EQ(payment.store, "");
    EXPECT_EQ(payment.date, "");
    EXPECT_FALSE(payment.time);
    EXPECT_FALSE(payment.cardName);
    EXPECT_FALSE(payment.memo);
    EXPECT_EQ(payment.paymentMethod, " 현금 ");  // kept as written, blanks included
    ASSERT_TRUE(payment.items);
    ASSERT_EQ(payment.items->size(), 2);
    EXPECT_EQ(payment.items->at(0), (PurchaseItem{"라떼", 1, 1500.0, 1500.0}));
    EXPECT_EQ(payment.items->at(1), (PurchaseItem{"빵", 2, 1000.0, 1800.0}));

    // Only an exact match with the allowed list is kept; a trailing blank or another spelling
    // falls back to the default category.
    const std::pair<const char*, const char*> categoryCases[] = {{"카페", "카페"}, {"카페 ", "기타"}, {"CAFE", "기타"}, {"", "기타"}};
    for (const auto& [given, want] : categoryCases) {
        Json json{{"category", given}};
        EXPECT_EQ(ParsedPaymentData::fromJson(json, kCategories).category, want) << given;
    }
    // A list whose items are all dropped gives no list at all, and so does a value that is not a
    // list. A list element that is not an object throws instead, as does a wrong type for the
    // store or amount.
    EXPECT_FALSE(ParsedPaymentData::fromJson(parseJson(R"({"items": [{"name": ""}]})"), kCategories).items);
    EXPECT_FALSE(ParsedPaymentData::fromJson(parseJson(R"({"items": "none"})"), kCategories).items);
    EXPECT_THROW(ParsedPaymentData::fromJson(parseJson(R"({"store": 5})"), kCategories), Error);
    EXPECT_THROW(ParsedPaymentData::fromJson(parseJson(R"({"items": [3]})"), kCategories), Error);
    EXPECT_THROW(ParsedPaymentData::fromJson(parseJson(R"({"amount": "5000"})"), kCategories), Error);
}

TEST(ParsedPaymentDataTest, PaymentMethodsResolveByNameThenAliasAndCarryIntoTheEntryRecord) {
    // The deleted entry matches the first case letter for letter, while the live one differs by a
    // blank, so the cases show both that deleted methods are passed over and that blanks are
    // ignored. Hyphens and letter case do not matter for aliases either.
    const QList<PaymentMethodEntity> methods{
        {.id = "gone", .name = "신한카드", .deletedAt = Instant::parse(u"2025-01-01")},
        {.id = "pm-1", .name = "신한 카드", .aliases = {"Shinhan Deep"}},
        {.id = "pm-2", .name = "현대카드", .aliases = {"Hyundai", " "}},
    };
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"신한카드", QStringLiteral("pm-1")},  // the deleted exact match is skipped
        {"shinhan-deep", QStringLiteral("pm-1")},
        {"HYUNDAI", QStringLiteral("pm-2")},
        {"국민카드", std::nullopt},
    };
    for (const auto& [name, want] : cases) {
        ParsedPaymentData payment;
        payment.paymentMethod = QString::fromUtf8(name);
        EXPECT_EQ(payment.withResolvedPaymentMethod(methods).paymentMethodId, want) << name;
    }
    // The deleted method is left out, and the blank alias does not show up between the brackets.
    EXPECT_EQ(buildAiPaymentMethodNames(methods), (QStringList{"신한 카드 (Shinhan Deep)", "현대카드 (Hyundai)"}));

    ParsedPaymentData payment = ParsedPaymentData::fromJson(
        parseJson(R"({"store": "GS25", "amount": 3000, "category": "식비", "date": "2025-03-10", "time": "12:30",
                      "cardName": "신한", "paymentMethod": "현대카드", "memo": "점심"})"),
        kCategories).withResolvedPaymentMethod(methods);
    const ParsedExpenseData data = payment.toExpenseData();
    EXPECT_EQ(data.store, "GS25");
    EXPECT_EQ(data.amount, 3000.0);
    EXPECT_EQ(data.category, "식비");
    EXPECT_EQ(data.time, "12:30");
    EXPECT_EQ(data.ledgerKind, "personal");
    // The category is carried over by name only; its id is still unset at this point.
    EXPECT_FALSE(data.categoryId);
    EXPECT_FALSE(data.dateFromCapture);
    EXPECT_EQ(data.memo, "점심");
    EXPECT_EQ(data.paymentMethodId, "pm-2");
}

TEST(ApiErrorTest, FromResponseAndRateLimitResets) {
    // The code alone is not enough: without the "maintenance" object the reply counts as an
    // unknown error.
    EXPECT_EQ(ApiError::fromResponse(parseJson(R"({"code": "MAINTENANCE"})")).error, "알 수 없는 오류");
    const ApiError maintenance = ApiError::fromResponse(parseJson(R"({"code": "MAINTENANCE", "maintenance": {}})"));
    EXPECT_EQ(maintenance.code, ApiErrorCode::maintenance);
    EXPECT_EQ(maintenance.error, "서비스 점검 중");
    const ApiError limit = ApiError::fromResponse(parseJson(R"({"code": "RATE_LIMIT_EXCEEDED", "rate_limit": {}})"));
    EXPECT_EQ(limit.error, "월간 사용량 초과");
    ASSERT_TRUE(limit.rateLimit);
    // An empty "rate_limit" object still yields full limits, filled from defaults.
    EXPECT_EQ(limit.rateLimit->dailyLimit, 2);
    EXPECT_EQ(limit.rateLimit->monthlyLimit, 30);
    EXPECT_TRUE(limit.rateLimit->isDailyExceeded);

    struct Case { QDate today; bool daily; QDate wantReset; };
    // A daily limit resets the next day and a monthly one on the first of the next month. On
    // January 31 both give February 1, and December 20 rolls over into the next year.
    const Case cases[] = {
        {{2025, 1, 31}, false, {2025, 2, 1}},
        {{2025, 1, 31}, true, {2025, 2, 1}},
        {{2025, 3, 15}, true, {2025, 3, 16}},
        {{2025, 12, 20}, false, {2026, 1, 1}},
    };
    for (const Case& c : cases) {
        FakeClock clock(QDateTime(c.today, QTime(15, 0)));
        // "soon" is not a date, so the reset time is computed from the clock.
        const RateLimitExceededInfo info = RateLimitExceededInfo::fromJson(Json{{"is_daily_exceeded", c.daily}, {"reset_at", "soon"}});
        EXPECT_EQ(info.resetAt, c.wantReset.startOfDay()) << c.today.toString(Qt::ISODate).toStdString();
    }
    const RateLimitExceededInfo given = RateLimitExceededInfo::fromJson(Json{{"reset_at", "2025-04-01T00:00:00Z"}});
    EXPECT_EQ(given.resetAt.toUTC(), QDateTime(QDate(2025, 4, 1), QTime(0, 0), Qt::UTC));
}

TEST(GeminiReplyTextTest, ExtractionRules) {
    using namespace GeminiReplyText;
    // The comma goes together with the blanks after it, but a blank before it stays, as in "2 ]".
    EXPECT_EQ(removeTrailingCommas("{\"a\": [1, 2 ,\n],\n}"), "{\"a\": [1, 2 ]}");
    struct Case { const char* text; int count; };
    // An object counts only with a numeric amount above zero. In the first case the trailing comma
    // is repaired and the zero amount dropped, which leaves one; a single object without a list
    // around it is accepted too.
    const Case cases[] = {
        {"prose [{\"amount\": 1200,}, {\"amount\": 0}] more", 1},
        {"{\"amount\": 5000}", 1},
        {"{\"amount\": -5}", 0},
        {"x] before [{\"amount\": 1}", 0},     // the last "]" stands before the first "[": no second try
        {"[{\"amount\": \"12\"}]", 0},         // wrong type
        {"[1, {\"amount\": 3}, {\"x\": 1}]", 1},
        {"nothing", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(extractPaymentObjects(QString::fromUtf8(c.text)).size(), c.count) << c.text;
    // Missing candidates or parts give an empty result, whereas extractObject throws when the text
    // holds no object.
    EXPECT_FALSE(extractText(Json{{"candidates", Json::array()}}));
    EXPECT_FALSE(extractText(Json{{"candidates", Json::array({Json{{"content", Json{{"parts", Json::array()}}}}})}}));
    EXPECT_THROW(extractObject("no object"), Error);
}
