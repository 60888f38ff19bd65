#include "core/time/stored_moment.h"

#include "core/time/floor_division.h"

namespace quillet {

namespace {

// Wider than any offset change of a time zone (a day skipped or repeated,
// and the sixteen hours local mean times reach either way).
constexpr qint64 kWallClockMargin = 3LL * 86400 * 1'000'000;

}  // namespace

std::optional<StoredMoment> StoredMoment::read(QByteArrayView utf8, StoredTimeReader& times) {
    StoredMoment moment;
    moment._wallMicros = StoredTimeReader::wallClockMicros(utf8);
    if (moment._wallMicros) return moment;
    moment._instant = times.read(utf8);
    if (!moment._instant) return std::nullopt;
    return moment;
}

Instant StoredMoment::instant(StoredTimeReader& times) {
    if (!_instant) _instant = times.fromWallClock(*_wallMicros);
    return *_instant;
}

std::optional<qint64> StoredMoment::wallClockDay() const {
    if (!_wallMicros) return std::nullopt;
    return floorDiv(*_wallMicros, 86400LL * 1'000'000);
}

int StoredMoment::compareMilliseconds(StoredMoment& a, StoredMoment& b, StoredTimeReader& times) {
    if (a._wallMicros && b._wallMicros) {
        const qint64 apart = *a._wallMicros - *b._wallMicros;
        if (apart > kWallClockMargin) return 1;
        if (apart < -kWallClockMargin) return -1;
    }
    const qint64 first = a.instant(times).millisecondsSinceEpoch();
    const qint64 second = b.instant(times).millisecondsSinceEpoch();
    return first < second ? -1 : (first > second ? 1 : 0);
}

}  // namespace quillet
