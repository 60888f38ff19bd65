/*
 * Runs the AiEditDelta functions that turn an AI reading and the saved value into a coarse label,
 * for amounts, dates, times and store names. Each test loops over its own case table and prints
 * the AI side on a mismatch, so one failing row does not hide the rest. An empty result means
 * there is nothing to compare; the label "none" means both sides were present and equal.
 */
#include "features/batch/domain/ai_edit_delta.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using Text = std::optional<QString>;
const Text none = std::nullopt;

TEST(AiEditDeltaTest, AmountEditKinds) {
    struct Case {
        std::optional<double> ai;
        std::optional<double> saved;
        Text kind;
    };
    // 5000 to 15000 is a factor of three, hence "other". In the last row the raw values differ, so
    // it is not "none", but both round to 1000 and so have four digits.
    const Case cases[] = {
        {5000, 50000, "x10_up"},   {5000, 500, "x10_down"}, {5000, 5500, "same_digits"}, {5000, 15000, "other"},
        {0, 5000, "filled"},       {5000, 0, "cleared"},    {5000, 5000, "none"},        {0, 0, none},
        {std::nullopt, 5000, none}, {5000, std::nullopt, none}, {999.6, 1000.4, "same_digits"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AiEditDelta::amountEditKind(c.ai, c.saved), c.kind) << c.ai.value_or(-1) << " -> " << c.saved.value_or(-1);
}

TEST(AiEditDeltaTest, DateBucketsCountCalendarDays) {
    struct Case {
        Text ai;
        Text saved;
        Text bucket;
    };
    // 1 March to 31 March is 30 days and to 1 April 31, the two sides of the last boundary. A
    // missing saved date counts as cleared, a missing AI date gives no label.
    const Case cases[] = {
        {"2024-03-01", "2024-02-28", "2-7"},  // 2024 is a leap year: two days
        {"2024-03-01", "2024-03-01", "0"},     {"2024-03-01", " 2024-03-02 ", "1"},
        {"2024-03-01", "2024-03-31", "8-30"},  {"2024-03-01", "2024-04-01", "31+"},
        {"", "2024-03-01", "filled"},          {"2024-03-01", "", "cleared"},
        {"2024-03-01", none, "cleared"},       {"  ", "", none},
        {none, "2024-03-01", none},            {"3월 1일", "2024-03-01", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AiEditDelta::dateEditDaysBucket(c.ai, c.saved), c.bucket) << c.ai.value_or("-").toStdString();
}

TEST(AiEditDeltaTest, TimeBucketsGoTheShortWayRoundMidnight) {
    struct Case {
        Text ai;
        Text saved;
        Text bucket;
    };
    // 23:55 to 00:05 counts as 10 minutes, not 1430.
    const Case cases[] = {
        {"23:55", "00:05", "6-60"}, {"오후 1:00", "13:00", "0"}, {"12:00", "12:05", "1-5"}, {"12:00", "13:01", "61+"},
        {"", "12:00", "filled"},    {"12:00", "", "cleared"},   {none, "12:00", none},     {"12:00", "noon", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AiEditDelta::timeEditMinutesBucket(c.ai, c.saved), c.bucket) << c.ai.value_or("-").toStdString();
}

TEST(AiEditDeltaTest, StoreKindsIgnoreCompanyMarkersAndPunctuation) {
    struct Case {
        Text ai;
        Text saved;
        Text kind;
    };
    // A name that is only a company marker normalizes to nothing, so "(주)" against an empty text
    // is empty on both sides.
    const Case cases[] = {
        {"(주)가나마트", "가나마트", "none"},        {"가나마트 강남점", "가나마트", "similar"},
        {"주식회사 Ga-Na.Mart", "ganamart", "none"}, {"가나마트", "다라슈퍼", "different"},
        {"", "가나마트", "filled"},                  {"㈜가나마트", none, "cleared"},
        {"(주)", "", none},                          {none, "가나마트", none},
    };
    for (const Case& c : cases) EXPECT_EQ(AiEditDelta::storeEditKind(c.ai, c.saved), c.kind) << c.ai.value_or("-").toStdString();
    EXPECT_EQ(AiEditDelta::normalizeStoreForDelta(QStringLiteral("[GS25] 역삼_점·1")), "gs25역삼점1");
}

}  // namespace
}  // namespace quillet::test
