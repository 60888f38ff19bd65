/*
 * Turns text into a microsecond count with a UTC flag, and writes such a count back out as text.
 * Parsing tries a scan at fixed positions first and a regular expression second; both fill the
 * same Fields, which parse() then checks and converts in one place. A zone or offset is used up in
 * that conversion: the result is marked UTC and the offset itself is not kept. Writing takes its
 * fields from a QDateTime, which holds milliseconds, so the microseconds below them are worked out
 * from the raw count.
 */
#include "core/time/instant.h"

#include "core/time/floor_division.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quillet {

namespace {

QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Writes `value` as `width` digits at `out` and moves past them.
void putDigits(QChar*& out, int value, int width) {
    // Fills from the right, since the last digit comes off first: 7 in width 2 writes "7" at
    // out[1], then "0" at out[0]. The value must not be negative, and digits beyond the width are
    // dropped.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The fields of a text in the accepted form, before they are checked.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A view into the scanned text, not a copy, so it has to be used while that text is alive.
    QStringView fraction;
    bool hasZone = false;
    bool hasOffset = false;
    bool negativeOffset = false;
    int offsetHours = 0, offsetMinutes = 0;
};

// The form stored times take ("2024-01-05T10:20:30.123", with "Z" or
// "+09:00"), read without the pattern; anything else goes to the pattern.
std::optional<Fields> scanCommonForm(QStringView text) {
    auto number = [&](qsizetype at, int digits, int& value) {
        if (at + digits > text.size()) return false;
        value = 0;
        for (int i = 0; i < digits; ++i) {
            const QChar c = text[at + i];
            if (!isAsciiDigit(c)) return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        return true;
    };
    Fields fields;
    // The length test has to come first, because the separators are then read by index without a
    // check of their own.
    if (text.size() < 19 || !number(0, 4, fields.year) || text[4] != u'-' || !number(5, 2, fields.month) || text[7] != u'-' ||
        !number(8, 2, fields.day) || (text[10] != u'T' && text[10] != u' ') || !number(11, 2, fields.hour) || text[13] != u':' ||
        !number(14, 2, fields.minute) || text[16] != u':' || !number(17, 2, fields.second))
        return std::nullopt;
    qsizetype at = 19;
    if (at < text.size() && (text[at] == u'.' || text[at] == u',')) {
        const qsizetype first = ++at;
        while (at < text.size() && isAsciiDigit(text[at])) ++at;
        if (at == first) return std::nullopt;
        fields.fraction = text.sliced(first, at - first);
    }
    // The end is tested before text[at] is read below. Text that stops here has no zone and is
    // later taken as local time.
    if (at == text.size()) return fields;
    if ((text[at] == u'Z' || text[at] == u'z') && at + 1 == text.size()) {
        fields.hasZone = true;
        return fields;
    }
    // Only the six-character "+09:00" shape is taken here; "+0900" and "+09" fall through to the
    // pattern.
    if ((text[at] == u'+' || text[at] == u'-') && at + 6 == text.size() && number(at + 1, 2, fields.offsetHours) &&
        text[at + 3] == u':' && number(at + 4, 2, fields.offsetMinutes)) {
        fields.hasZone = fields.hasOffset = true;
        fields.negativeOffset = text[at] == u'-';
        return fields;
    }
    return std::nullopt;
}

std::optional<Fields> scanWithPattern(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    // A group that took no part in the match counts as 0, so "2024-01-05" alone becomes midnight.
    auto number = [&](int group) { return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt(); };
    Fields fields;
    fields.year = number(1);
    fields.month = number(2);
    fields.day = number(3);
    fields.hour = number(4);
    fields.minute = number(5);
    fields.second = number(6);
    fields.fraction = match.capturedView(7);
    // Group 8 is the whole zone and group 9 only the sign of an offset, so "Z" sets hasZone but
    // not hasOffset.
    fields.hasZone = match.capturedLength(8) > 0;
    fields.hasOffset = match.capturedLength(9) > 0;
    fields.negativeOffset = match.capturedView(9) == QLatin1String("-");
    fields.offsetHours = number(10);
    fields.offsetMinutes = number(11);
    return fields;
}

}  // namespace

Instant Instant::fromMicrosecondsSinceEpoch(qint64 micros, bool utc) { return {micros, utc}; }

Instant Instant::fromMillisecondsSinceEpoch(qint64 millis, bool utc) { return {millis * 1000, utc}; }

Instant Instant::fromDateTime(const QDateTime& dateTime) {
    // Only Qt::UTC sets the flag; a QDateTime with a fixed offset keeps its moment but is shown in
    // local time.
    return {dateTime.toMSecsSinceEpoch() * 1000, dateTime.timeSpec() == Qt::UTC};
}

qint64 Instant::millisecondsSinceEpoch() const { return floorDiv(_micros, 1000); }

QDateTime Instant::toDateTime() const {
    return _utc ? QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), QTimeZone::utc())
                : QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch());
}

QString Instant::toIso8601() const {
    const QDateTime dateTime = toDateTime();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Flooring keeps this within 0 to 999 before the epoch too: for -1 the floor is -1 ms, and -1
    // + 1000 gives 999.
    const qint64 microsOnly = _micros - floorDiv(_micros, 1000) * 1000;
    const int year = date.year();
    if (year >= 0 && year <= 9999) {
        // Written in place: sync and every stored time come through here.
        QString text(23 + (microsOnly != 0 ? 3 : 0) + (_utc ? 1 : 0), Qt::Uninitialized);
        // The length above must match the writes below exactly, as the text starts uninitialised:
        // 23 up to the milliseconds, 3 for microseconds, 1 for "Z".
        QChar* out = text.data();
        putDigits(out, year, 4);
        *out++ = u'-';
        putDigits(out, date.month(), 2);
        *out++ = u'-';
        putDigits(out, date.day(), 2);
        *out++ = u'T';
        putDigits(out, time.hour(), 2);
        *out++ = u':';
        putDigits(out, time.minute(), 2);
        *out++ = u':';
        putDigits(out, time.second(), 2);
        *out++ = u'.';
        putDigits(out, time.msec(), 3);
        if (microsOnly != 0) putDigits(out, int(microsOnly), 3);
        if (_utc) *out++ = u'Z';
        return text;
    }
    // Years outside four digits get a sign and six digits, 12345 becoming "+012345", a form the
    // pattern in scanWithPattern accepts.
    QString text = (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(qAbs(year), 6);
    text += QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') + padded(date.day(), 2) + QLatin1Char('T') +
            padded(time.hour(), 2) + QLatin1Char(':') + padded(time.minute(), 2) + QLatin1Char(':') +
            padded(time.second(), 2) + QLatin1Char('.') + padded(time.msec(), 3);
    if (microsOnly != 0) text += padded(microsOnly, 3);
    if (_utc) text += QLatin1Char('Z');
    return text;
}

std::optional<Instant> Instant::parse(QStringView text) {
    std::optional<Fields> scanned = scanCommonForm(text);
    if (!scanned) scanned = scanWithPattern(text);
    if (!scanned) return std::nullopt;
    // These names bind to the members of Fields by position, so the order here must follow the
    // declaration.
    const auto& [year, month, day, hour, minute, second, fraction, hasZone, hasOffset, negativeOffset, offsetHours,
                 offsetMinutes] = *scanned;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59) return std::nullopt;

    // Up to six fraction digits are kept; a seventh rounds.
    qint64 fractionMicros = 0;
    if (!fraction.isEmpty()) {
        // Padding on the right gives each digit its place value: "5" becomes "500000", half a
        // second.
        QString digits = fraction.left(6).toString();
        while (digits.size() < 6) digits += QLatin1Char('0');
        fractionMicros = digits.toLongLong();
        // ".9999995" rounds to 1000000, which is added as a plain number below and so carries into
        // the next second.
        if (fraction.size() > 6 && fraction[6] >= QLatin1Char('5')) ++fractionMicros;
    }

    const QDate date(year, month, day);
    // Stops days that pass the range check but are not in the calendar, such as 30 February.
    if (!date.isValid()) return std::nullopt;
    // Hour 24 gives 86400 seconds or more, which rolls into the next day when there is a zone. The
    // local branch adds that day itself, because QTime has no hour 24.
    const qint64 secondsOfDay = qint64(hour) * 3600 + minute * 60 + second;

    if (hasZone) {
        qint64 offsetSeconds = 0;
        if (hasOffset) {
            offsetSeconds = qint64(offsetHours) * 3600 + offsetMinutes * 60;
            if (negativeOffset) offsetSeconds = -offsetSeconds;
        }
        const qint64 epochDays = QDate(1970, 1, 1).daysTo(date);
        // "1970-01-02T00:00+09:00" gives 86400 + 0 - 32400 = 54000, which is 15:00 UTC on 1
        // January.
        const qint64 utcSeconds = epochDays * 86400 + secondsOfDay - offsetSeconds;
        return Instant(utcSeconds * 1000000 + fractionMicros, true);
    }

    // Local fields are read as wall-clock time, so a daylight-saving day gets
    // the offset of that hour, not of midnight.
    const QDateTime withTime = hour == 24 ? QDateTime(date.addDays(1), QTime(0, minute, second), Qt::LocalTime)
                                          : QDateTime(date, QTime(hour, minute, second), Qt::LocalTime);
    return Instant(withTime.toMSecsSinceEpoch() * 1000 + fractionMicros, false);
}

}  // namespace quillet
