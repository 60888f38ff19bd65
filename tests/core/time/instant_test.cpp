/*
 * Holds Instant to its two directions: text to microseconds since the epoch with a UTC flag, and
 * back to text. Parsed moments are compared with QDateTime values, refused texts are listed apart,
 * and a round trip joins both directions. The last test reads each text twice to keep two parsing
 * paths in step. The local texts expected here need the process to run nine hours ahead of UTC.
 */
#include "core/time/instant.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct ParseCase {
    const char* text;
    QDateTime expected;  // the moment meant
    // True when the text ends in Z or an offset; text without a zone is read as local time and
    // gives false.
    bool utc;
    // QDateTime stops at milliseconds, so the digits after them are kept here: .123456 is 123 ms
    // in expected and 456 here.
    qint64 extraMicros;
};

TEST(InstantTest, ParsesTheFormsBothEditionsWrite) {
    const QTimeZone utc = QTimeZone::utc();
    // An offset is taken away to reach UTC: 10:20:30 at +09:00 is 01:20:30, and 10:20:30.5 at
    // -0130 is 11:50:30.5.
    const ParseCase cases[] = {
        {"2024-01-05T10:20:30.123456Z", QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30, 123), utc), true, 456},
        {"2024-01-05 10:20:30", QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30), Qt::LocalTime), false, 0},
        {"2024-01-05T10:20:30+09:00", QDateTime(QDate(2024, 1, 5), QTime(1, 20, 30), utc), true, 0},
        {"2024-01-05T10:20:30.5-0130", QDateTime(QDate(2024, 1, 5), QTime(11, 50, 30, 500), utc), true, 0},
        {"2024-01-05", QDateTime(QDate(2024, 1, 5), QTime(0, 0), Qt::LocalTime), false, 0},
        {"2024-01-05T10:20", QDateTime(QDate(2024, 1, 5), QTime(10, 20), Qt::LocalTime), false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = Instant::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.expected.toMSecsSinceEpoch() * 1000 + c.extraMicros) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
    }
}

TEST(InstantTest, RejectsWhatIsNotADate) {
    // 2024-02-30 has a valid shape and a day number that other months allow, so the day must be
    // checked against its month.
    for (const char* text : {"", "yesterday", "2024-13-01", "2024-02-30", "2024-01-05T25:00", "12/05/2024"}) {
        EXPECT_FALSE(Instant::parse(QString::fromLatin1(text))) << text;
    }
}

TEST(InstantTest, WritesThreeFractionDigitsSixWithMicrosecondsAndZForUtc) {
    const qint64 ms = QDateTime(QDate(2024, 3, 1), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    struct Case {
        Instant instant;
        const char* text;
    };
    // What is left below a whole millisecond decides the digits: a remainder of 7 gives .000007,
    // none gives .000.
    const Case cases[] = {
        {Instant::fromMillisecondsSinceEpoch(ms, true), "2024-03-01T00:30:00.000Z"},
        {Instant::fromMicrosecondsSinceEpoch(ms * 1000 + 123456, true), "2024-03-01T00:30:00.123456Z"},
        {Instant::fromMillisecondsSinceEpoch(ms, false), "2024-03-01T09:30:00.000"},  // Asia/Seoul
        {Instant::fromMicrosecondsSinceEpoch(ms * 1000 + 7, false), "2024-03-01T09:30:00.000007"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.instant.toIso8601(), QString::fromLatin1(c.text));
}

TEST(InstantTest, RoundTripsThroughText) {
    const auto original = Instant::fromMicrosecondsSinceEpoch(1709253000123456, false);
    EXPECT_EQ(Instant::parse(original.toIso8601()), original);
    // The parsed value is UTC and the original local, so equality has to go by the moment and
    // ignore the flag, which the next check reads by itself.
    EXPECT_EQ(Instant::parse(original.toUtc().toIso8601()), original);
    EXPECT_EQ(Instant::parse(original.toUtc().toIso8601())->isUtc(), true);
}

// Stored forms take a quick path; a leading space sends the same text through
// the general pattern, and both must read it alike.
TEST(InstantTest, TheQuickPathReadsAsTheGeneralPatternDoes) {
    const char* texts[] = {"2024-03-01T09:30:00",           "2024-03-01 09:30:00.5",        "2024-03-01T09:30:00,25",
                           "2024-03-01T09:30:00.123456789", "2024-03-01T09:30:00.1234565Z", "2024-03-01T09:30:00z",
                           "2024-03-01T09:30:00.000+09:00", "2024-03-01T09:30:00-05:30",    "2024-03-01T24:00:00",
                           "2024-02-30T09:30:00",           "2024-03-01T09:60:00",          "2024-03-01T09:30:00.",
                           "2024-03-01T09:30:00+0900",      "2024-03-01T09:30:00 Z",        "2024-13-01T09:30:00Z"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::optional<Instant> quick = Instant::parse(QString::fromLatin1(text));
        const std::optional<Instant> general = Instant::parse(QString(QLatin1Char(' ') + QString::fromLatin1(text)));
        ASSERT_EQ(quick.has_value(), general.has_value());
        // Two refusals count as agreement, and there is no value to compare.
        if (!quick) continue;
        EXPECT_EQ(quick->microsecondsSinceEpoch(), general->microsecondsSinceEpoch());
        EXPECT_EQ(quick->isUtc(), general->isUtc());
    }
    // Agreement alone would let both paths be wrong together, so two results are fixed here: a
    // seventh digit of 5 rounds .1234565 up to .123457, and 09:30 at -05:30 is 15:00 UTC.
    EXPECT_EQ(Instant::parse(QStringLiteral("2024-03-01T00:30:00.1234565Z"))->toIso8601(), "2024-03-01T00:30:00.123457Z");
    EXPECT_EQ(Instant::parse(QStringLiteral("2024-03-01T09:30:00-05:30"))->toIso8601(), "2024-03-01T15:00:00.000Z");
}

}  // namespace
}  // namespace quillet
