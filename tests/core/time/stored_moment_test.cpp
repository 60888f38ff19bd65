#include "core/time/stored_moment.h"

#include "support/scoped_time_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Compared by the wall clock or by the instant, two stored times come in the
// order of their parsed instants, to the millisecond: times in the repeated
// hour, in a gap, across a skipped day, three days apart either way of the
// margin, and times written with a zone. A time's wall-clock day is within
// one day of its instant's local day.
TEST(StoredMomentTest, ComparesAsTheirInstantsDo) {
    const char* const texts[] = {
        "2025-11-02T01:10:00.000", "2025-11-02T01:30:00.000", "2025-11-02T01:30:00.0004", "2025-11-05T01:30:00.000",
        "2025-11-05T01:30:00.001", "2025-11-05T01:29:59.999", "2025-03-09T02:30:00.000", "2025-03-09T03:15:00.000",
        "2025-03-12T02:30:00.000", "2011-12-29T23:30:00.000", "2011-12-30T12:00:00.000", "2011-12-31T00:30:00.000",
        "2012-01-02T23:30:00.000", "2025-04-06T01:45:00", "2025-04-06 01:59:59", "2025-10-05T02:15:00.000",
        "2025-11-02T05:30:00Z", "2025-11-02T06:10:00.000Z", "2025-11-02T01:30:00-04:00", "1969-12-31T23:59:59.999",
        "1970-01-03T23:59:59.999", "1850-06-01T12:00:00.000",
    };
    for (const char* zone : {"America/New_York", "Pacific/Apia", "Australia/Lord_Howe", "Asia/Manila"}) {
        test::ScopedTimeZone scoped(zone);
        StoredTimeReader times;
        for (const char* first : texts) {
            for (const char* second : texts) {
                std::optional<StoredMoment> a = StoredMoment::read(QByteArrayView(first), times);
                std::optional<StoredMoment> b = StoredMoment::read(QByteArrayView(second), times);
                ASSERT_TRUE(a && b) << first << " " << second;
                const qint64 ms = times.read(QByteArrayView(first))->millisecondsSinceEpoch() -
                                  times.read(QByteArrayView(second))->millisecondsSinceEpoch();
                const int want = ms < 0 ? -1 : (ms > 0 ? 1 : 0);
                const int got = StoredMoment::compareMilliseconds(*a, *b, times);
                EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), want) << zone << " " << first << " " << second;
            }
            StoredMoment moment = *StoredMoment::read(QByteArrayView(first), times);
            if (const std::optional<qint64> wall = moment.wallClockDay()) {
                const qint64 local = moment.instant(times).toLocal().toDateTime().date().toJulianDay() - 2440588;
                EXPECT_LE(std::abs(local - *wall), 1) << zone << " " << first;
            }
        }
    }
    StoredTimeReader reader;
    EXPECT_FALSE(StoredMoment::read(QByteArrayView("not a time"), reader));
}

}  // namespace
}  // namespace quillet
