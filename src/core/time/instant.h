#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace quillet {

// A moment with microsecond precision and a flag for whether it is shown in
// UTC or local time, the way the mobile edition's dates behave. Stored times
// that both editions read go through toIso8601() and parse().
class Instant {
public:
    Instant() = default;

    static Instant fromMicrosecondsSinceEpoch(qint64 micros, bool utc = false);
    static Instant fromMillisecondsSinceEpoch(qint64 millis, bool utc = false);
    static Instant fromDateTime(const QDateTime& dateTime);

    // Lenient ISO-8601: "2024-01-05", "2024-01-05T10:20:30", "2024-01-05 10:20:30.123456",
    // with "Z" or an offset ("+09:00", "+0900", "+09"). Without a zone the
    // fields are local time. No value for anything else.
    static std::optional<Instant> parse(QStringView text);

    qint64 microsecondsSinceEpoch() const { return _micros; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return _utc; }

    Instant toUtc() const { return {_micros, true}; }
    Instant toLocal() const { return {_micros, false}; }
    QDateTime toDateTime() const;  // millisecond precision, in UTC or local time

    // "2024-01-05T10:20:30.123" with three fraction digits, six when the
    // microseconds are not zero, and "Z" when the instant is in UTC.
    QString toIso8601() const;

    Instant addMicroseconds(qint64 micros) const { return {_micros + micros, _utc}; }

    bool operator==(const Instant& other) const { return _micros == other._micros; }
    std::strong_ordering operator<=>(const Instant& other) const { return _micros <=> other._micros; }

private:
    Instant(qint64 micros, bool utc) : _micros(micros), _utc(utc) {}

    qint64 _micros = 0;
    bool _utc = false;
};

}  // namespace quillet
