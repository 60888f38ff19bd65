#include "core/time/stored_time_reader.h"

#include "core/time/floor_division.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace quillet {

namespace {

constexpr qint64 kQuarterSeconds = 900;
constexpr qint64 kJulianDayOfEpoch = 2440588;

bool readDigits(QByteArrayView text, qsizetype at, int count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// The UTC seconds of a wall-clock time as Qt's local time conversion gives them.
qint64 utcSecondsOfLocal(qint64 localSeconds) {
    const qint64 days = floorDiv(localSeconds, 86400);
    const int secondsOfDay = int(localSeconds - days * 86400);
    const QDateTime local(QDate::fromJulianDay(days + kJulianDayOfEpoch), QTime(0, 0).addSecs(secondsOfDay), Qt::LocalTime);
    return floorDiv(local.toMSecsSinceEpoch(), 1000);
}

}  // namespace

std::optional<StoredTimeReader::LocalFields> StoredTimeReader::parseStoredForm(QByteArrayView text) {
    // yyyy-MM-ddTHH:mm:ss, then an optional fraction of one to six digits.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    LocalFields fields{};
    if (!readDigits(text, 0, 4, fields.year) || !readDigits(text, 5, 2, fields.month) ||
        !readDigits(text, 8, 2, fields.day) || !readDigits(text, 11, 2, fields.hour) ||
        !readDigits(text, 14, 2, fields.minute) || !readDigits(text, 17, 2, fields.second))
        return std::nullopt;
    if (fields.hour > 23 || fields.minute > 59 || fields.second > 59) return std::nullopt;
    if (!QDate::isValid(fields.year, fields.month, fields.day)) return std::nullopt;
    if (text.size() == 19) return fields;
    if (text[19] != '.') return std::nullopt;
    const qsizetype digits = text.size() - 20;
    if (digits < 1 || digits > 6) return std::nullopt;
    int fraction = 0;
    if (!readDigits(text, 20, int(digits), fraction)) return std::nullopt;
    for (qsizetype i = digits; i < 6; ++i) fraction *= 10;
    fields.fractionMicros = fraction;
    return fields;
}

std::optional<qint64> StoredTimeReader::offsetOfQuarter(qint64 localSeconds) {
    const qint64 quarter = floorDiv(localSeconds, kQuarterSeconds);
    auto known = _offsetByQuarter.find(quarter);
    if (known == _offsetByQuarter.end()) {
        // Offsets change on whole or half hours; the check of both ends of the
        // quarter catches a change inside it anyway, and such a quarter is
        // converted value by value.
        const qint64 first = quarter * kQuarterSeconds;
        const qint64 last = first + kQuarterSeconds - 1;
        const qint64 offsetAtFirst = first - utcSecondsOfLocal(first);
        const qint64 offsetAtLast = last - utcSecondsOfLocal(last);
        known = _offsetByQuarter.emplace(quarter, offsetAtFirst == offsetAtLast ? offsetAtFirst : kNoSingleOffset).first;
    }
    if (known->second == kNoSingleOffset) return std::nullopt;
    return known->second;
}

std::optional<qint64> StoredTimeReader::wallClockMicros(QByteArrayView utf8) {
    const std::optional<LocalFields> fields = parseStoredForm(utf8);
    if (!fields) return std::nullopt;
    const qint64 epochDays = QDate(fields->year, fields->month, fields->day).toJulianDay() - kJulianDayOfEpoch;
    const qint64 localSeconds = epochDays * 86400 + fields->hour * 3600 + fields->minute * 60 + fields->second;
    return localSeconds * 1'000'000 + fields->fractionMicros;
}

Instant StoredTimeReader::fromWallClock(qint64 wallMicros) {
    const qint64 localSeconds = floorDiv(wallMicros, 1'000'000);
    const qint64 fractionMicros = wallMicros - localSeconds * 1'000'000;
    const std::optional<qint64> offset = offsetOfQuarter(localSeconds);
    const qint64 utcSeconds = offset ? localSeconds - *offset : utcSecondsOfLocal(localSeconds);
    return Instant::fromMicrosecondsSinceEpoch(utcSeconds * 1'000'000 + fractionMicros);
}

std::optional<Instant> StoredTimeReader::read(QByteArrayView utf8) {
    const std::optional<qint64> wall = wallClockMicros(utf8);
    if (!wall) return Instant::parse(QString::fromUtf8(utf8));
    return fromWallClock(*wall);
}

std::optional<Instant> StoredTimeReader::read(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    return read(QByteArrayView(utf8));
}

}  // namespace quillet
