#include "core/time/stored_time_reader.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The fast reader must answer exactly what the lenient parser answers, in a
// zone with daylight saving (gap and repeated hour) and in one without.
TEST(StoredTimeReaderTest, AgreesWithTheLenientParserOnEveryForm) {
    const char* const texts[] = {
        "2025-03-10T15:00:00.000", "2025-03-10T15:00:00.123456", "2025-03-10 15:00:00.5", "2025-03-10T15:00:00",
        "2025-03-09T01:59:59.999", "2025-03-09T02:00:00.000", "2025-03-09T02:30:00.000", "2025-03-09T03:00:00.000",
        "2025-11-02T00:59:59.000", "2025-11-02T01:00:00.000", "2025-11-02T01:30:00.000", "2025-11-02T02:00:00.000",
        "1969-12-31T23:59:59.999", "2024-02-29T12:00:00.000",
        // The calendar's edges, worked out without QDate.
        "0001-01-01T00:00:00.000", "9999-12-31T23:59:59.999999", "1600-02-29T00:00:00", "2000-02-29T23:59:59",
        "1970-01-01T00:00:00", "2024-12-31T23:59:59.5", "2025-01-01 00:00:00.000001",
        // The same text again, and texts that differ in their last byte or length only.
        "2025-06-01T09:30:00.250", "2025-06-01T09:30:00.250", "2025-06-01T09:30:00.251", "2025-06-01T09:30:00.25",
        "2025-06-01T09:30:00.25", "2025-06-01T09:30:00.250",
        // Forms only the lenient parser reads.
        "2025-03-10", "2025-03-10T15:00", "2025-03-10T15:00:00Z", "2025-03-10T15:00:00.123+09:00",
        "2025-03-10T15:00:00.1234567", " 2025-03-10T15:00:00.000", "2025-03-10T24:00:00", "20250310T150000",
        // No time at all, or none of the stored form.
        "2025-02-30T10:00:00.000", "2025-13-01T10:00:00", "not a time", "", "", "2025-03-10T15:00:00.",
        "2025-03-10T25:00:00.000", "0000-01-01T00:00:00", "1900-02-29T00:00:00", "2100-02-29T00:00:00",
        "2023-02-29T00:00:00", "2024-04-31T10:00:00", "2024-00-10T10:00:00", "2024-01-00T10:00:00",
        "2025-03-10T15:00:00.000000000000000000000001", "2025-03-10T15:00:00.000000000000000000000001",
    };
    for (const char* zone : {"America/New_York", "Asia/Seoul", "Europe/London"}) {
        test::ScopedTimeZone scoped(zone);
        StoredTimeReader reader;
        for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the remembered offsets
            for (const char* text : texts) {
                const std::optional<Instant> expected = Instant::parse(QString::fromUtf8(text));
                const std::optional<Instant> actual = reader.read(QByteArrayView(text));
                ASSERT_EQ(actual.has_value(), expected.has_value()) << zone << " " << text;
                if (!expected) continue;
                EXPECT_EQ(actual->microsecondsSinceEpoch(), expected->microsecondsSinceEpoch()) << zone << " " << text;
                EXPECT_EQ(actual->isUtc(), expected->isUtc()) << zone << " " << text;
            }
        }
    }
}

}  // namespace
}  // namespace quillet
