/*
 * Places an expense on the time line from the date and time texts parsed off an image, with the
 * capture moment filling whatever could not be read. Date and time fall back independently, so a
 * readable date may be paired with the capture's clock time and the reverse. Unreadable text
 * travels as an empty optional through the helpers, and resolveQueueExpenseTimestamp turns it into
 * a fallback at the end.
 */
#include "features/batch/domain/queue_expense_timestamp.h"

#include "core/text/ecma_regex.h"
#include "core/time/calendar.h"
#include "core/time/dashed_date_fields.h"

#include <QDate>

namespace quillet {

namespace {

// With maxHour 23, 14:05 gives 14 * 60 + 5 = 845, while 24:00 and 10:60 give none.
std::optional<int> minutesOf(int hour, int minute, int maxHour) {
    if (hour > maxHour || minute >= 60) return std::nullopt;
    return hour * 60 + minute;
}

// 12-hour clock: the afternoon marker adds 12 below noon, the morning one
// makes 12 midnight.
std::optional<int> halfDayMinutes(int hour, int minute, bool afternoon) {
    if (hour > 12 || minute >= 60) return std::nullopt;
    if (afternoon && hour < 12) hour += 12;
    if (!afternoon && hour == 12) hour = 0;
    return hour * 60 + minute;
}

std::optional<QDate> parseDate(const QString& text) {
    const std::optional<DateFields> fields = dashedDateFields(text);
    if (!fields) return std::nullopt;
    // The 30th of February or a month 13 is refused, not rolled over.
    const QDate date(fields->year, fields->month, fields->day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

}  // namespace

std::optional<int> parseParsedTimeMinutes(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;

    static const QRegularExpression korean = ecmaRegex(QStringLiteral(R"re((오전|오후)\s*(\d{1,2}):(\d{2}))re"));
    static const QRegularExpression english = ecmaRegex(QStringLiteral(R"re((\d{1,2}):(\d{2})\s*(AM|PM|am|pm))re"));
    static const QRegularExpression plain = ecmaRegex(QStringLiteral(R"re((\d{1,2}):(\d{2}))re"));

    // The first pattern found decides, even when its numbers are refused: "13:05 PM" gives none
    // here and does not go on to the plain pattern, which would accept 13:05.
    if (const auto match = korean.match(trimmed); match.hasMatch())
        return halfDayMinutes(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(1) == u"오후");
    // Read as the matching rules read it, so "3:05 PM" is never saved as 03:05.
    if (const auto match = english.match(trimmed); match.hasMatch())
        return halfDayMinutes(match.captured(1).toInt(), match.captured(2).toInt(),
                              match.captured(3).compare(u"pm", Qt::CaseInsensitive) == 0);
    if (const auto match = plain.match(trimmed); match.hasMatch())
        return minutesOf(match.captured(1).toInt(), match.captured(2).toInt(), 23);
    return std::nullopt;
}

qint64 resolveQueueExpenseTimestamp(const QDateTime& capturedAt, const QString& parsedDate,
                                    const std::optional<QString>& parsedTime) {
    // Converted first, so that the fallback day, hour and minute are all read in the same local
    // zone the result is built in.
    const QDateTime captured = capturedAt.toLocalTime();
    const QDate day = parseDate(parsedDate).value_or(captured.date());
    const std::optional<int> minutes = parseParsedTimeMinutes(parsedTime);
    // Hour and minute come from the same source: 845 splits into 845 / 60 = 14 and 845 % 60 = 5.
    const int hour = minutes ? *minutes / 60 : captured.time().hour();
    const int minute = minutes ? *minutes % 60 : captured.time().minute();
    return calendar::localDateTime(day.year(), day.month(), day.day(), hour, minute).toMSecsSinceEpoch();
}

}  // namespace quillet
