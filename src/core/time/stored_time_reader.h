#pragma once

#include "core/time/instant.h"

#include <QByteArrayView>
#include <QStringView>

#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quillet {

// Reads the times of many stored rows quickly. The form this program and
// the mobile edition write ("2025-03-10T15:00:00.123", up to six fraction
// digits, "T" or a blank, no zone) is parsed by hand, and the local offset is
// looked up once per quarter hour of wall-clock time instead of once per
// value; a text equal to the one read last is answered from it. Every other
// text goes to the lenient Instant::parse, so the answer is always the same
// as Instant::parse gives. Keep one reader per read of
// rows: the offsets it remembers belong to the time zone of that moment.
class StoredTimeReader {
public:
    std::optional<Instant> read(QByteArrayView utf8);
    std::optional<Instant> read(QStringView text);

    // Text in the stored form as its wall-clock time, in microseconds from
    // 1970-01-01T00:00 of the wall clock (no zone applied); none for other
    // text. Two such times more than a few days apart are in the order of
    // their instants: offsets and their changes move a time by less.
    static std::optional<qint64> wallClockMicros(QByteArrayView utf8);
    // The instant of such a wall-clock time: read() of its text.
    Instant fromWallClock(qint64 wallMicros);

private:
    struct LocalFields {
        int year, month, day, hour, minute, second;
        qint64 fractionMicros;
    };
    static std::optional<LocalFields> parseStoredForm(QByteArrayView utf8);
    // Seconds to subtract from the wall-clock seconds to reach UTC, when one
    // offset holds for the whole quarter hour.
    std::optional<qint64> offsetOfQuarter(qint64 localSeconds);

    static constexpr qint64 kNoSingleOffset = std::numeric_limits<qint64>::min();
    std::unordered_map<qint64, qint64> _offsetByQuarter;
    // The quarter last looked up and its offset, if one holds for it.
    std::optional<std::pair<qint64, std::optional<qint64>>> _lastQuarter;
    // The last text read (when short enough to keep) and its answer; size -1
    // until the first read.
    struct LastText {
        char bytes[32];
        qsizetype size = -1;
        std::optional<Instant> instant;
    } _lastText;
};

}  // namespace quillet
