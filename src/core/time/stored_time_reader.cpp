#include "core/time/stored_time_reader.h"

#include "core/time/floor_division.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstring>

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

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a day of the Gregorian calendar (years 1 to 9999):
// what QDate's Julian day less the epoch's gives, without its checks.
qint64 epochDaysOf(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;  // y >= 0 here
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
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
    // QDate has no year 0: such a text goes to the lenient parser.
    if (fields.year < 1 || fields.month < 1 || fields.month > 12 || fields.day < 1 ||
        fields.day > daysInMonth(fields.year, fields.month))
        return std::nullopt;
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
    // Rows read in date order meet the same quarter again and again.
    if (_lastQuarter && _lastQuarter->first == quarter) return _lastQuarter->second;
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
    const std::optional<qint64> offset =
        known->second == kNoSingleOffset ? std::nullopt : std::optional<qint64>(known->second);
    _lastQuarter.emplace(quarter, offset);
    return offset;
}

std::optional<qint64> StoredTimeReader::wallClockMicros(QByteArrayView utf8) {
    const std::optional<LocalFields> fields = parseStoredForm(utf8);
    if (!fields) return std::nullopt;
    const qint64 epochDays = epochDaysOf(fields->year, fields->month, fields->day);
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
    // A row's update time is mostly its creation time, and rows written
    // together share it: the same bytes as the last read give its answer.
    if (_lastText.size == utf8.size() && (utf8.isEmpty() || std::memcmp(_lastText.bytes, utf8.data(), size_t(utf8.size())) == 0))
        return _lastText.instant;
    const std::optional<qint64> wall = wallClockMicros(utf8);
    const std::optional<Instant> instant = wall ? std::optional<Instant>(fromWallClock(*wall)) : Instant::parse(QString::fromUtf8(utf8));
    if (utf8.size() <= qsizetype(sizeof(_lastText.bytes))) {
        if (!utf8.isEmpty()) std::memcpy(_lastText.bytes, utf8.data(), size_t(utf8.size()));
        _lastText.size = utf8.size();
        _lastText.instant = instant;
    }
    return instant;
}

std::optional<Instant> StoredTimeReader::read(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    return read(QByteArrayView(utf8));
}

}  // namespace quillet
