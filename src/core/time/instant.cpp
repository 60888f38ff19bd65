#include "core/time/instant.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quillet {

namespace {

qint64 floorDiv(qint64 value, qint64 divisor) {
    qint64 quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

}  // namespace

Instant Instant::fromMicrosecondsSinceEpoch(qint64 micros, bool utc) { return {micros, utc}; }

Instant Instant::fromMillisecondsSinceEpoch(qint64 millis, bool utc) { return {millis * 1000, utc}; }

Instant Instant::fromDateTime(const QDateTime& dateTime) {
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
    const qint64 microsOnly = _micros - floorDiv(_micros, 1000) * 1000;
    const int year = date.year();
    QString text = (year >= 0 && year <= 9999) ? padded(year, 4)
                                               : (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(qAbs(year), 6);
    text += QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') + padded(date.day(), 2) + QLatin1Char('T') +
            padded(time.hour(), 2) + QLatin1Char(':') + padded(time.minute(), 2) + QLatin1Char(':') +
            padded(time.second(), 2) + QLatin1Char('.') + padded(time.msec(), 3);
    if (microsOnly != 0) text += padded(microsOnly, 3);
    if (_utc) text += QLatin1Char('Z');
    return text;
}

std::optional<Instant> Instant::parse(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;

    auto number = [&](int group) { return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt(); };
    const int year = number(1), month = number(2), day = number(3);
    const int hour = number(4), minute = number(5), second = number(6);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59) return std::nullopt;

    // Up to six fraction digits are kept; a seventh rounds.
    qint64 fractionMicros = 0;
    const QStringView fraction = match.capturedView(7);
    if (!fraction.isEmpty()) {
        QString digits = fraction.left(6).toString();
        while (digits.size() < 6) digits += QLatin1Char('0');
        fractionMicros = digits.toLongLong();
        if (fraction.size() > 6 && fraction[6] >= QLatin1Char('5')) ++fractionMicros;
    }

    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    const qint64 secondsOfDay = qint64(hour) * 3600 + minute * 60 + second;
    const bool hasZone = match.capturedLength(8) > 0;

    if (hasZone) {
        qint64 offsetSeconds = 0;
        if (match.capturedLength(9) > 0) {
            offsetSeconds = qint64(number(10)) * 3600 + number(11) * 60;
            if (match.capturedView(9) == QLatin1String("-")) offsetSeconds = -offsetSeconds;
        }
        const qint64 epochDays = QDate(1970, 1, 1).daysTo(date);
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
