/*
 * Reads a row's date text as a local date and time by trying fixed patterns in turn. The whole
 * text is tried with a time first; failing that, only the part before the first blank or "T" is
 * tried as a plain date, which gives midnight. matchPattern() merely splits the text into numbers,
 * and localDateTime() then checks that they form a real date, so a text has to pass both.
 */
#include "features/bulk_entry/domain/bulk_expense_date.h"

#include "platform/clock/clock.h"

#include <array>

namespace quillet {

namespace {

// A field the pattern doesn't name keeps its default: no time means midnight, and no year means
// 1970.
struct Fields {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Reads `text` whole against a pattern of the letters yyyy, MM, dd, HH, mm,
// ss and literal characters; every character must be consumed.
std::optional<Fields> matchPattern(QStringView text, QStringView pattern) {
    Fields fields;
    qsizetype at = 0;
    qsizetype p = 0;
    while (p < pattern.size()) {
        const QChar letter = pattern[p];
        qsizetype run = 1;
        while (p + run < pattern.size() && pattern[p + run] == letter) ++run;
        int* field = nullptr;
        int minDigits = 1;
        int maxDigits = 2;
        switch (letter.unicode()) {
            // The year needs exactly four digits, the others one or two, so "2024-3-5" fits
            // yyyy-MM-dd while "12/31/2024" fails yyyy/MM/dd at its first field and is left for
            // MM/dd/yyyy.
            case 'y': field = &fields.year; minDigits = maxDigits = 4; break;
            case 'M': field = &fields.month; break;
            case 'd': field = &fields.day; break;
            case 'H': field = &fields.hour; break;
            case 'm': field = &fields.minute; break;
            case 's': field = &fields.second; break;
            default: break;
        }
        if (!field) {
            for (qsizetype i = 0; i < run; ++i, ++at)
                if (at >= text.size() || text[at] != letter) return std::nullopt;
            p += run;
            continue;
        }
        int value = 0;
        int digits = 0;
        // Only ASCII digits count; a full-width digit ends the number and the match fails.
        while (at < text.size() && digits < maxDigits && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
            value = value * 10 + (text[at].unicode() - '0');
            ++digits;
            ++at;
        }
        if (digits < minDigits) return std::nullopt;
        *field = value;
        p += run;
    }
    if (at != text.size()) return std::nullopt;
    return fields;
}

// Refuses numbers that fit a pattern but not the calendar or the clock, such as 31 February or
// 25:00.
std::optional<QDateTime> localDateTime(const Fields& fields) {
    const QDate date(fields.year, fields.month, fields.day);
    const QTime time(fields.hour, fields.minute, fields.second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

constexpr std::array<const char16_t*, 6> kDateTimePatterns{
    u"yyyy-MM-dd HH:mm:ss", u"yyyy-MM-dd HH:mm", u"yyyy/MM/dd HH:mm:ss",
    u"yyyy/MM/dd HH:mm",    u"yyyy.MM.dd HH:mm:ss", u"yyyy.MM.dd HH:mm"};
constexpr std::array<const char16_t*, 5> kDatePatterns{u"yyyy-MM-dd", u"yyyy/MM/dd", u"yyyy.MM.dd", u"MM/dd/yyyy",
                                                       u"MM-dd"};

}  // namespace

std::optional<QDateTime> tryParseBulkExpenseDate(const QString& text) {
    return tryParseBulkExpenseDate(text, Clock::current().today());
}

std::optional<QDateTime> tryParseBulkExpenseDate(const QString& text, const QDate& today) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    for (const char16_t* pattern : kDateTimePatterns) {
        if (const auto fields = matchPattern(trimmed, QStringView(pattern))) {
            if (const auto when = localDateTime(*fields)) return when;
        }
    }
    // "2024-03-05T10:30" matches no pattern with a time, is cut to "2024-03-05" and gives that day
    // at midnight.
    qsizetype cut = 0;
    while (cut < trimmed.size() && !trimmed[cut].isSpace() && trimmed[cut] != QLatin1Char('T')) ++cut;
    const QStringView datePart = QStringView(trimmed).left(cut);
    for (const char16_t* pattern : kDatePatterns) {
        auto fields = matchPattern(datePart, QStringView(pattern));
        if (!fields || !localDateTime(*fields)) continue;
        // "03-15" arrives here with the default year 1970 and takes the year of today, so in 2025
        // it becomes 15 March 2025. The date is then checked again with its new year.
        if (fields->year < 2000) fields->year = today.year();
        return localDateTime(*fields);
    }
    return std::nullopt;
}

}  // namespace quillet
