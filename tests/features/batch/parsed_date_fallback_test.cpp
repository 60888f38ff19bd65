/*
 * Checks when the date read from an image gives way to the day the image was captured. The
 * fallback takes the parsed payment, the capture time, whether the image is a notification, and
 * its text if there is one. It relies on whether the text names a day, which the cue test covers
 * on its own. The last test fixes which day a capture time stands for.
 */
#include "features/batch/domain/parsed_date_fallback.h"

#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Builds a payment in which only the date varies; an empty string stands for no date found. The
// record is const once returned, so the fallback has to make a new one to change the date.
std::shared_ptr<const ParsedExpenseData> parsedOn(const QString& date) {
    auto parsed = std::make_shared<ParsedExpenseData>();
    parsed->store = "스타벅스";
    parsed->amount = 5600;
    parsed->date = date;
    parsed->time = "14:22";
    return parsed;
}

TEST(ParsedDateFallbackTest, TheAiDateStandsUnlessMissingOrANotificationNamesNoDay) {
    const QDateTime captured(QDate(2025, 3, 5), QTime(9, 30));
    struct Case {
        const char* name;
        QString aiDate;
        bool notification;
        std::optional<QString> text;
        QString date;  // the date after the fallback
        bool fromCapture;
    };
    // A missing date is always filled from the capture. A date that was read is replaced only for
    // a notification whose text is present and names no day, so 2025-02-01 becomes 2025-03-05
    // there. A lone time such as 14:22 names no day. Without any text there is nothing to judge
    // by, and the date read stands.
    const Case cases[] = {
        {"receipt without a date", "", false, "영수증", "2025-03-05", true},
        {"receipt with a date, whatever its text", "2025-02-01", false, "스타벅스 5,600원 승인", "2025-02-01", false},
        {"notification naming no day", "2025-02-01", true, "스타벅스 5,600원 승인", "2025-03-05", true},
        {"notification with a month and day", "2025-02-01", true, "03/05 14:22 스타벅스", "2025-02-01", false},
        {"notification saying yesterday", "2025-03-04", true, "어제 스타벅스 5,600원", "2025-03-04", false},
        {"notification in hours ago", "2025-03-04", true, "Starbucks $5.60, 2 hours ago", "2025-03-04", false},
        {"notification with only a time", "2025-02-01", true, "14:22 스타벅스 5,600원", "2025-03-05", true},
        {"notification without text", "2025-02-01", true, std::nullopt, "2025-02-01", false},
        {"notification without text or date", "", true, std::nullopt, "2025-03-05", true},
    };
    for (const Case& c : cases) {
        const auto parsed = parsedOn(c.aiDate);
        const auto result = fillParsedDateFromCapturedAt(parsed, captured, c.notification, c.text);
        EXPECT_EQ(result->date, c.date) << c.name;
        EXPECT_EQ(result->dateFromCapture, c.fromCapture) << c.name;
        // Only the date is filled in. The time stays 14:22 and does not become the capture's 9:30.
        EXPECT_EQ(result->time, parsed->time) << c.name;
        EXPECT_EQ(result->store, parsed->store) << c.name;
        // An unchanged payment stays the same record, so the queue item compares equal.
        EXPECT_EQ(result == parsed, !c.fromCapture) << c.name;
    }
}

TEST(ParsedDateFallbackTest, EachDateCue) {
    struct Case {
        QString text;
        bool cue;
    };
    // Numbers count by shape: "12.5" passes as month and day, while the comma in "5,600원" and the
    // colon in "14:22" do not make a date. Blanks are optional in the Korean forms, and English
    // words must stand alone, so "todayish" fails.
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {"2025-03-05 결제", true},
        {"2025.3.5", true},
        {"1234-5678", false},  // four digits need a separator, month and day
        {"12.5", true},
        {"3/5", true},
        {"카드 3/5 승인", true},
        {"3월 5일", true},
        {"3 월 5 일", true},
        {"오늘 결제", true},
        {"방금 승인", true},
        {"5분 전", true},
        {"3일전", true},
        {"Today", true},
        {"JUST NOW", true},
        {"justnow", true},
        {"todayish", false},
        {"2 hours ago", true},
        {"10 MINS AGO", true},
        {"昨日のお支払い", true},
        {"たった今", true},
        {"5分前", true},
        {"14:22", false},
        {"스타벅스 5,600원 승인", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasExplicitDateCue(c.text), c.cue) << c.text.toStdString();
}

TEST(ParsedDateFallbackTest, TheCaptureDayIsTheLocalDayJustAfterMidnight) {
    for (const char* zone : {"Asia/Seoul", "America/New_York"}) {
        ScopedTimeZone here(zone);
        // Built after the zone is set, so ten past midnight is local. In Seoul this moment is
        // still 15:10 on 8 March in UTC, so taking the UTC day would give the wrong date.
        const QDateTime justAfterMidnight(QDate(2025, 3, 9), QTime(0, 10));
        const auto result = fillParsedDateFromCapturedAt(parsedOn(""), justAfterMidnight, false, std::nullopt);
        EXPECT_EQ(result->date, "2025-03-09") << zone;
        // The same moment handed over in UTC still dates the local day.
        const auto fromUtc = fillParsedDateFromCapturedAt(parsedOn(""), justAfterMidnight.toUTC(), false, std::nullopt);
        EXPECT_EQ(fromUtc->date, "2025-03-09") << zone;
    }
    // A year below 1000 is padded to four digits, which keeps the year-month-day form at a fixed
    // width.
    const auto earlyYear = fillParsedDateFromCapturedAt(parsedOn(""), QDateTime(QDate(987, 1, 2), QTime(12, 0)), false,
                                                        std::nullopt);
    EXPECT_EQ(earlyYear->date, "0987-01-02");
}

}  // namespace
}  // namespace quillet::test
