/*
 * Decides whether a parsed payment keeps its date or takes the local day of its capture. The text
 * is searched for date wording only for auto-captured notifications; other sources fall back only
 * when the date is empty.
 */
#include "features/batch/domain/parsed_date_fallback.h"

#include "core/text/ecma_regex.h"

#include <QList>

namespace quillet {

namespace {

// Zero-padded, so 5 March 2025 gives "2025-03-05".
QString dayText(const QDate& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace

bool hasExplicitDateCue(const QString& text) {
    const QString trimmed = ecmaTrimmed(text);
    if (trimmed.isEmpty()) return false;
    // The numeric patterns demand a non-digit or the text's edge on both sides, so "3/5" is a cue
    // but "123/456" is not. A clock time such as "12:30" is no cue, as ":" is not among the
    // separators.
    static const QList<QRegularExpression> cues{
        ecmaRegex(QStringLiteral(R"re((^|[^\d])\d{4}[-./]\d{1,2}[-./]\d{1,2}($|[^\d]))re")),
        ecmaRegex(QStringLiteral(R"re((^|[^\d])\d{1,2}[-./]\d{1,2}($|[^\d]))re")),
        ecmaRegex(QStringLiteral(R"re(\d{1,2}\s*월\s*\d{1,2}\s*일)re")),
        ecmaRegex(QStringLiteral(R"re((오늘|어제|그제|내일|방금))re")),
        ecmaRegex(QStringLiteral(R"re(\d+\s*(분|시간|일)\s*전)re")),
        ecmaRegex(QStringLiteral(R"re(\b(today|yesterday|tomorrow|just\s*now)\b)re"), true),
        ecmaRegex(QStringLiteral(R"re(\b\d+\s*(min|mins|minute|minutes|hour|hours|day|days)\s*ago\b)re"), true),
        ecmaRegex(QStringLiteral(R"re((今日|昨日|一昨日|明日|たった今))re")),
        ecmaRegex(QStringLiteral(R"re(\d+\s*(分|時間|日)\s*前)re")),
    };
    for (const QRegularExpression& cue : cues)
        if (cue.match(trimmed).hasMatch()) return true;
    return false;
}

std::shared_ptr<const ParsedExpenseData> fillParsedDateFromCapturedAt(std::shared_ptr<const ParsedExpenseData> parsed,
                                                                      const QDateTime& capturedAt,
                                                                      bool isAutoNotification,
                                                                      const std::optional<QString>& text) {
    if (!parsed) return parsed;
    // With no text at all there is nothing to doubt the date by, so it is kept; a text that is
    // present but blank has no cue and forces the capture day.
    const bool forceCaptureDay = isAutoNotification && text && !hasExplicitDateCue(*text);
    if (!parsed->date.isEmpty() && !forceCaptureDay) return parsed;
    // The record is shared and const, so the change goes into a copy and other holders keep the
    // old date.
    auto dated = std::make_shared<ParsedExpenseData>(*parsed);
    // The local day of the capture: a capture just after local midnight is
    // that day, not the previous day in UTC.
    dated->date = dayText(capturedAt.toLocalTime().date());
    dated->dateFromCapture = true;
    return dated;
}

}  // namespace quillet
