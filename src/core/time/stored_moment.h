#pragma once

#include "core/time/stored_time_reader.h"

#include <QByteArrayView>

#include <optional>

namespace quillet {

// A stored time read to be compared with others, converted to its instant
// only when that is needed: text in the stored form keeps its wall-clock
// time, and two such times more than three days apart compare by it, which
// gives the order of their instants without a time zone lookup. Other text
// is parsed at once. Comparisons and instants are those of
// StoredTimeReader::read.
class StoredMoment {
public:
    // None for text StoredTimeReader::read cannot read.
    static std::optional<StoredMoment> read(QByteArrayView utf8, StoredTimeReader& times);

    Instant instant(StoredTimeReader& times);
    // The wall-clock day (days since 1970-01-01) of text in the stored form.
    // The instant's own local day is at most one day from it.
    std::optional<qint64> wallClockDay() const;

    // Negative, zero or positive as a's instant, in whole milliseconds, is
    // before, at or after b's.
    static int compareMilliseconds(StoredMoment& a, StoredMoment& b, StoredTimeReader& times);

private:
    std::optional<qint64> _wallMicros;
    std::optional<Instant> _instant;
};

}  // namespace quillet
