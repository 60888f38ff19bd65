/*
 * Checks the rules that decide whether two captured payments are the same one. Amount, date, time
 * and store are each normalised or compared in turn, and a failure of any one rule rejects the
 * pair. Every test starts from a pair that matches and changes the fields of one rule, so the
 * outcome can be traced to that rule. Pairs from different apps get looser time and date rules and
 * skip the store comparison.
 */
#include "features/batch/domain/transaction_matching_service.h"

#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using Pair = TransactionMatchingService::Pair;

// An ordinary pair that matches; each case changes what it names.
Pair samePayment() {
    // The cross-app and fallback flags are not named, so they keep their defaults and the strict
    // rules apply.
    return {.amountA = 5600, .amountB = 5600, .dateA = "2025-03-07", .dateB = "2025-03-07", .storeA = "스타벅스 강남점",
            .storeB = "스타벅스 강남점", .timeA = "13:05", .timeB = "13:05"};
}

// Two zero amounts are equal and still do not match, so a pair of payments whose amounts were not
// read is not merged.
TEST(TransactionMatchingTest, AmountsMustBeEqualAndNotZero) {
    struct Case {
        qint64 a;
        qint64 b;
        bool match;
    };
    // Parsed amounts 500.4 and 500.9 arrive as 500 and 500.
    const Case cases[] = {{0, 0, false}, {0, 5600, false}, {5600, 5601, false}, {500, 500, true}, {5600, 5600, true}};
    for (const Case& c : cases) {
        Pair pair = samePayment();
        pair.amountA = c.a;
        pair.amountB = c.b;
        EXPECT_EQ(TransactionMatchingService::isMatch(pair), c.match) << c.a << " / " << c.b;
    }
}

TEST(TransactionMatchingTest, DateFormsNormaliseToOneDay) {
    // Short forms such as "3/7" carry no year; the 2025 in the expected results comes from this
    // clock. It is not passed to the calls, so it has to live for the whole test.
    FakeClock clock(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
    struct Case {
        QString text;
        std::optional<QString> normalized;
    };
    // Text around a full date or a Korean month and day is tolerated, and single digits are
    // padded: "2025.3.7" becomes "2025-03-07".
    const Case cases[] = {
        {"", std::nullopt},
        {"2025-03-07", "2025-03-07"},
        {"2025.3.7", "2025-03-07"},
        {"2025/03/7 14:00", "2025-03-07"},
        {"결제일 2025.3.7", "2025-03-07"},
        {"3/7", "2025-03-07"},
        {"3-7", "2025-03-07"},
        {"결제 3/7", std::nullopt},  // the short form must be the whole text
        {"3월 7일", "2025-03-07"},
        {"3월7일 결제", "2025-03-07"},
        {"2025-02-30", "2025-02-30"},  // the calendar is not checked
        {"어제", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransactionMatchingService::normalizeDate(c.text), c.normalized) << c.text.toStdString();

    struct PairCase {
        QString a;
        QString b;
        bool match;
    };
    // A date that cannot be read blocks the match, even when neither side can be read. Times
    // behave the other way round.
    const PairCase pairs[] = {
        {"2025.3.7", "2025-03-07", true},
        {"3/7", "3월 7일", true},
        {"3/7", "2025-03-08", false},
        {"2025-03-07", "어제", false},  // normalises on one side only
        {"어제", "오늘", false},          // on neither side
    };
    for (const PairCase& c : pairs) {
        Pair pair = samePayment();
        pair.dateA = c.a;
        pair.dateB = c.b;
        EXPECT_EQ(TransactionMatchingService::isMatch(pair), c.match) << c.a.toStdString() << " / " << c.b.toStdString();
    }
}

TEST(TransactionMatchingTest, TwelveHourTimesInKoreanAndEnglishReadOnTheTwentyFourHourClock) {
    struct Case {
        std::optional<QString> text;
        std::optional<QString> normalized;
    };
    // Results are padded to HH:mm so that equal times are equal strings: "9:05" becomes "09:05",
    // and 12:30 in the morning becomes "00:30". One-digit minutes are not accepted.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {"", std::nullopt},       {"오후 1:05", "13:05"}, {"오후1:05", "13:05"},
        {"오전 12:30", "00:30"},      {"오후 12:30", "12:30"},  {"오전 9:15", "09:15"}, {"1:05 PM", "13:05"},
        {"1:05pm", "13:05"},          {"12:10 AM", "00:10"},    {"12:10 pm", "12:10"},  {"13:05", "13:05"},
        {"9:05", "09:05"},            {"9:5", std::nullopt},    {"정오", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransactionMatchingService::normalizeTime(c.text), c.normalized) << c.text.value_or("<none>").toStdString();
}

TEST(TransactionMatchingTest, TimesAreExactForOrdinaryPairsAndWithinTwoMinutesAcrossApps) {
    struct Case {
        std::optional<QString> a;
        std::optional<QString> b;
        bool crossApp;
        bool match;
    };
    // Across apps, 13:05 and 13:07 are two minutes apart and pass, while 13:08 is three and fails.
    // 23:59 and 00:00 count as 1439 minutes apart, not one.
    const Case cases[] = {
        {"오후 1:05", "1:05 PM", false, true},
        {"1:05 PM", "13:05", false, true},
        {"13:05", "13:06", false, false},
        {"13:05", "13:06", true, true},
        {"13:05", "13:07", true, true},
        {"13:05", "13:08", true, false},
        {"23:59", "00:00", true, false},  // no wrap at midnight
        {"9:5", "13:05", false, true},    // an unreadable time never blocks
        {std::nullopt, "13:05", false, true},
    };
    for (const Case& c : cases) {
        Pair pair = samePayment();
        pair.timeA = c.a;
        pair.timeB = c.b;
        pair.crossApp = c.crossApp;
        EXPECT_EQ(TransactionMatchingService::isMatch(pair), c.match)
            << c.a.value_or("<none>").toStdString() << " / " << c.b.value_or("<none>").toStdString() << " crossApp "
            << c.crossApp;
    }
}

TEST(TransactionMatchingTest, ADayOfSlackOnlyForCrossAppPairsWithBothDatesFromTheCapture) {
    struct Case {
        const char* zone;
        QString a;
        QString b;
        bool crossApp;
        bool bothFallback;
        bool match;
    };
    // Both flags are needed: dropping either one makes March 7 and 8 fail. The order of the dates
    // does not matter, and February 28 to March 1 is one day in 2025. In New York, March 9 to 10
    // is 23 hours and still one day; November 1 to 3 is 49 hours and two days.
    const Case cases[] = {
        {"Asia/Seoul", "2025-03-07", "2025-03-08", true, true, true},
        {"Asia/Seoul", "2025-03-08", "2025-03-07", true, true, true},
        {"Asia/Seoul", "2025-03-07", "2025-03-09", true, true, false},
        {"Asia/Seoul", "2025-03-07", "2025-03-08", true, false, false},
        {"Asia/Seoul", "2025-03-07", "2025-03-08", false, true, false},
        {"Asia/Seoul", "2025-02-28", "2025-03-01", true, true, true},
        // Two calendar days across the spring change are 47 hours: still two days.
        {"America/New_York", "2025-03-08", "2025-03-10", true, true, false},
        {"America/New_York", "2025-03-09", "2025-03-10", true, true, true},
        {"America/New_York", "2025-11-01", "2025-11-03", true, true, false},
    };
    for (const Case& c : cases) {
        // Set before the match runs, so that any local-time arithmetic on the dates meets the
        // clock changes of this zone.
        ScopedTimeZone zone(c.zone);
        Pair pair = samePayment();
        pair.dateA = c.a;
        pair.dateB = c.b;
        pair.crossApp = c.crossApp;
        pair.bothFallback = c.bothFallback;
        // A missing time does not block, which leaves the dates to decide the result.
        pair.timeA = std::nullopt;
        EXPECT_EQ(TransactionMatchingService::isMatch(pair), c.match)
            << c.zone << " " << c.a.toStdString() << " / " << c.b.toStdString();
    }
}

TEST(TransactionMatchingTest, StoresOfEveryScriptAreComparedAgainstTheCutUnlessAcrossAppsOrEmpty) {
    struct NormalizeCase {
        QString store;
        std::optional<QString> normalized;
    };
    // Letters and digits of any script listed here are kept and lower-cased; spaces, brackets,
    // hyphens and underscores go. An empty name gives no value, but "***" gives an empty string,
    // and the match treats these two differently.
    const NormalizeCase normalized[] = {
        {"", std::nullopt},
        {"GS25 역삼점", "gs25역삼점"},
        {"GS25\u3000역삼점", "gs25역삼점"},
        {"(주)이마트-성수", "주이마트성수"},
        {"スターバックス 渋谷店", "スターバックス渋谷店"},
        {"ｽﾀｰﾊﾞｯｸｽ", "スターバックス"},  // half-width kana are widened
        {"ＧＳ２５", "gs25"},              // full-width letters and digits too
        {"Café_1", "café1"},
        {"Starbucks COFFEE", "starbuckscoffee"},
        {"***", ""},
    };
    for (const NormalizeCase& c : normalized)
        EXPECT_EQ(TransactionMatchingService::normalizeStoreName(c.store), c.normalized) << c.store.toStdString();

    // Five of the longer name's eight characters agree, which gives 0.625. Two empty names score 0
    // and not 1, so having nothing to compare does not count as being alike.
    EXPECT_DOUBLE_EQ(TransactionMatchingService::storeSimilarity("세븐일레븐", "세븐일레븐역삼점"), 5.0 / 8.0);
    EXPECT_DOUBLE_EQ(TransactionMatchingService::storeSimilarity("", ""), 0.0);
    EXPECT_DOUBLE_EQ(TransactionMatchingService::storeSimilarity("", "cu"), 0.0);
    EXPECT_DOUBLE_EQ(TransactionMatchingService::storeSimilarity("abcdefghij", "abcdefgxyz"), 0.7);

    struct Case {
        QString a;
        QString b;
        bool crossApp;
        bool match;
    };
    // The cut of 0.7 is inclusive: seven of ten matching letters pass and six fail. A shared
    // branch ending such as 강남점 is not enough on its own. "***" and "---" lose all their
    // characters and fail, whereas a name that was empty from the start leaves the decision to the
    // other fields.
    const Case cases[] = {
        {"GS25 역삼점", "gs25역삼점", false, true},
        {"세븐일레븐", "세븐일레븐역삼점", false, false},  // 5/8 is below the cut
        {"스타벅스 강남점", "이디야 강남점", false, false},
        {"abcdefghij", "abcdefgxyz", false, true},        // exactly 0.7 passes
        {"abcdefghij", "abcdefwxyz", false, false},
        {"Starbucks", "STARBUCKS", false, true},
        {"Starbucks", "Walmart", false, false},
        {"ＳＴＡＲＢＵＣＫＳ", "starbucks", false, true},
        {"スターバックス", "ローソン", false, false},
        {"スターバックス", "ｽﾀｰﾊﾞｯｸｽ", false, true},
        {"ローソン 渋谷店", "ローソン渋谷店", false, true},
        {"スターバックス", "cu", false, false},
        {"***", "---", false, false},                    // nothing left to compare: never a match
        {"", "CU", false, true},                         // an empty store skips the rule
        {"스타벅스", "", false, true},
        {"스타벅스", "이디야", true, true},                // not compared across apps
    };
    for (const Case& c : cases) {
        Pair pair = samePayment();
        pair.storeA = c.a;
        pair.storeB = c.b;
        pair.crossApp = c.crossApp;
        EXPECT_EQ(TransactionMatchingService::isMatch(pair), c.match) << c.a.toStdString() << " / " << c.b.toStdString();
    }
}

}  // namespace
}  // namespace quillet::test
