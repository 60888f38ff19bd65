/*
 * Compares two payments in stages that run from strict to loose: amount, then date and time, then
 * store name, and the first stage that fails ends the comparison. Dates, times and names are first
 * normalised to one spelling, so that different notations of the same value compare equal. The
 * crossApp and bothFallback flags of the pair set how much difference is tolerated and whether the
 * store counts. Missing data is not treated alike: an unreadable date rules a match out, while a
 * missing time or an empty store name does not.
 */
#include "features/batch/domain/transaction_matching_service.h"

#include "base/log.h"
#include "core/text/ecma_regex.h"
#include "core/text/edit_distance.h"
#include "core/time/calendar.h"
#include "core/time/dashed_date_fields.h"
#include "models/purchase_item.h"
#include "platform/clock/clock.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace quillet {

namespace {

const auto kTag = QStringLiteral("TransactionMatching");

void trace(const QString& message) { log::debug(kTag, message); }

QString orNull(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Pads but never shortens: "3" becomes "03" and "12" stays as it is.
QString twoDigits(const QString& number) { return number.rightJustified(2, QLatin1Char('0')); }

QString dateText(const QString& year, const QString& month, const QString& day) {
    return year + QLatin1Char('-') + twoDigits(month) + QLatin1Char('-') + twoDigits(day);
}

// The normalised "yyyy-MM-dd" as a calendar day; out-of-range months and
// days roll over as the mobile edition's date parser does.
std::optional<QDate> dayOf(const QString& normalized) {
    const std::optional<DateFields> fields = dashedDateFields(normalized);
    if (!fields) return std::nullopt;
    return calendar::normalizedDate(fields->year, fields->month, fields->day);
}

// Afternoon 1:05 gives "13:05", afternoon 12:05 stays "12:05" and morning 12:05 gives "00:05". The
// range is not checked, so an hour above 12 passes through unchanged.
QString halfDayTime(int hour, const QString& minutes, bool afternoon) {
    if (afternoon && hour < 12) hour += 12;
    if (!afternoon && hour == 12) hour = 0;
    return twoDigits(QString::number(hour)) + QLatin1Char(':') + minutes;
}

}  // namespace

bool TransactionMatchingService::isMatch(const Pair& pair) {
    trace(QStringLiteral("isMatch called (crossApp=") + boolText(pair.crossApp) + QStringLiteral(", bothFallback=") +
          boolText(pair.bothFallback) + QStringLiteral("):"));
    trace(QStringLiteral("  A: amount=") + QString::number(pair.amountA) + QStringLiteral(", date=") + pair.dateA +
          QStringLiteral(", time=") + orNull(pair.timeA) + QStringLiteral(", store=") + pair.storeA);
    trace(QStringLiteral("  B: amount=") + QString::number(pair.amountB) + QStringLiteral(", date=") + pair.dateB +
          QStringLiteral(", time=") + orNull(pair.timeB) + QStringLiteral(", store=") + pair.storeB);

    // Two zero amounts would otherwise count as equal and pass this stage.
    if (pair.amountA == 0 || pair.amountB == 0) {
        trace(QStringLiteral("  FAIL: amount is 0"));
        return false;
    }
    if (pair.amountA != pair.amountB) {
        trace(QStringLiteral("  FAIL: amounts differ (") + QString::number(pair.amountA) + QStringLiteral(" != ") +
              QString::number(pair.amountB) + QLatin1Char(')'));
        return false;
    }
    trace(QStringLiteral("  PASS: amounts match"));

    // The extra day needs both flags. A pair from two apps with a date read from the image must
    // agree on the day, yet still gets the two minutes.
    const int dayTolerance = pair.crossApp && pair.bothFallback ? 1 : 0;
    const int minuteTolerance = pair.crossApp ? 2 : 0;
    if (!isDateTimeMatch(pair, dayTolerance, minuteTolerance)) {
        trace(QStringLiteral("  FAIL: date/time mismatch"));
        return false;
    }
    trace(QStringLiteral("  PASS: date/time match"));

    if (pair.crossApp) {
        trace(QStringLiteral("  SKIP: store comparison (cross-app notification)"));
    } else {
        const std::optional<QString> storeA = normalizeStoreName(pair.storeA);
        const std::optional<QString> storeB = normalizeStoreName(pair.storeB);
        // None comes only from a name that was empty to begin with. A name made up of symbols
        // normalises to an empty text instead, goes on to storeSimilarity, scores 0 and fails the
        // match.
        if (!storeA || !storeB) {
            trace(QStringLiteral("  SKIP: store comparison (one or both empty)"));
        } else {
            const double similarity = storeSimilarity(*storeA, *storeB);
            trace(QStringLiteral("  Store similarity: ") + realText(similarity) + QStringLiteral(" (threshold: ") +
                  realText(kStoreSimilarityThreshold) + QLatin1Char(')'));
            // A similarity of exactly the threshold still passes.
            if (similarity < kStoreSimilarityThreshold) {
                trace(QStringLiteral("  FAIL: store names too different"));
                return false;
            }
        }
    }
    trace(QStringLiteral("  MATCH FOUND!"));
    return true;
}

// Settles the date first and looks at the time only when the date has passed. With both tolerances
// at 0, the normalised texts have to be identical.
bool TransactionMatchingService::isDateTimeMatch(const Pair& pair, int dayTolerance, int minuteTolerance) {
    const std::optional<QString> dateA = normalizeDate(pair.dateA);
    const std::optional<QString> dateB = normalizeDate(pair.dateB);
    trace(QStringLiteral("  Date normalized: A=") + orNull(dateA) + QStringLiteral(" (from ") + pair.dateA +
          QStringLiteral("), B=") + orNull(dateB) + QStringLiteral(" (from ") + pair.dateB + QLatin1Char(')'));
    if (!dateA && !dateB) {
        trace(QStringLiteral("  Date FAIL: both dates null"));
        return false;
    }
    if (!dateA || !dateB) {
        trace(QStringLiteral("  Date FAIL: one date null"));
        return false;
    }
    // Equal texts pass without being parsed, so the calendar is consulted only for dates that
    // differ.
    if (*dateA != *dateB) {
        if (dayTolerance == 0) {
            trace(QStringLiteral("  Date FAIL: dates differ"));
            return false;
        }
        // Differing dates need real day arithmetic, since a day of tolerance can cross a month:
        // 2025-03-31 and 2025-04-01 are 1 day apart and pass.
        const std::optional<QDate> dayA = dayOf(*dateA);
        const std::optional<QDate> dayB = dayOf(*dateB);
        if (!dayA || !dayB) {
            trace(QStringLiteral("  Date FAIL: parse failed for tolerance check"));
            return false;
        }
        // Counted in calendar days: across a daylight-saving change two
        // local midnights two days apart are 47 or 49 hours apart.
        const qint64 distance = std::llabs(dayA->daysTo(*dayB));
        if (distance > dayTolerance) {
            trace(QStringLiteral("  Date FAIL: ") + QString::number(distance) + QStringLiteral("d > ") +
                  QString::number(dayTolerance) + QStringLiteral("d tolerance"));
            return false;
        }
        trace(QStringLiteral("  Date PASS within ±") + QString::number(dayTolerance) + QStringLiteral("d tolerance (diff=") +
              QString::number(distance) + QStringLiteral("d)"));
    }

    const std::optional<QString> timeA = normalizeTime(pair.timeA);
    const std::optional<QString> timeB = normalizeTime(pair.timeB);
    trace(QStringLiteral("  Time normalized: A=") + orNull(timeA) + QStringLiteral(", B=") + orNull(timeB));
    // A missing time never blocks a match.
    if (!timeA || !timeB) return true;
    // The time is compared without regard to the date difference accepted above: on neighbouring
    // days the clock times must still lie within the tolerance.
    if (minuteTolerance > 0) {
        const bool within = isTimeWithinMinutes(*timeA, *timeB, minuteTolerance);
        trace(QStringLiteral("  Time match (±") + QString::number(minuteTolerance) + QStringLiteral("min): ") +
              boolText(within));
        return within;
    }
    const bool equal = *timeA == *timeB;
    trace(QStringLiteral("  Time match (exact): ") + boolText(equal));
    return equal;
}

std::optional<QString> TransactionMatchingService::normalizeDate(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // The full form may stand anywhere in the text, so a date followed by a time is found. The
    // month and day form is anchored at both ends; otherwise it would pick a pair of numbers out
    // of a longer text, such as "25-3" out of "25-3-7", which now gives none.
    static const QRegularExpression full = ecmaRegex(QStringLiteral(R"re((\d{4})[-./](\d{1,2})[-./](\d{1,2}))re"));
    static const QRegularExpression monthDay = ecmaRegex(QStringLiteral(R"re(^(\d{1,2})[-./](\d{1,2})$)re"));
    static const QRegularExpression korean = ecmaRegex(QStringLiteral(R"re((\d{1,2})월\s*(\d{1,2})일)re"));
    if (const auto match = full.match(text); match.hasMatch())
        return dateText(match.captured(1), match.captured(2), match.captured(3));
    // Read from the clock at each call, so the same "3/7" normalises differently once the year
    // changes. Both sides of a pair are completed this way, so two yearless dates still compare by
    // month and day.
    const QString currentYear = QString::number(Clock::current().today().year());
    if (const auto match = monthDay.match(text); match.hasMatch())
        return dateText(currentYear, match.captured(1), match.captured(2));
    if (const auto match = korean.match(text); match.hasMatch())
        return dateText(currentYear, match.captured(1), match.captured(2));
    return std::nullopt;
}

// Pads the hour so that "9:05" and "09:05" become the same text, which the exact comparison relies
// on. Numbers are not range-checked here, unlike in parseParsedTimeMinutes.
std::optional<QString> TransactionMatchingService::normalizeTime(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    static const QRegularExpression korean = ecmaRegex(QStringLiteral(R"re((오전|오후)\s*(\d{1,2}):(\d{2}))re"));
    static const QRegularExpression english = ecmaRegex(QStringLiteral(R"re((\d{1,2}):(\d{2})\s*(AM|PM|am|pm))re"));
    static const QRegularExpression plain = ecmaRegex(QStringLiteral(R"re((\d{1,2}):(\d{2}))re"));
    // The half-day forms go first because the plain pattern also matches inside them and would
    // read "1:05 PM" as "01:05".
    if (const auto match = korean.match(*text); match.hasMatch())
        return halfDayTime(match.captured(2).toInt(), match.captured(3), match.captured(1) == u"오후");
    if (const auto match = english.match(*text); match.hasMatch())
        return halfDayTime(match.captured(1).toInt(), match.captured(2),
                           match.captured(3).compare(u"pm", Qt::CaseInsensitive) == 0);
    if (const auto match = plain.match(*text); match.hasMatch())
        return twoDigits(match.captured(1)) + QLatin1Char(':') + match.captured(2);
    return std::nullopt;
}

// No wrap at midnight: 23:59 and 00:00 are a day apart here.
bool TransactionMatchingService::isTimeWithinMinutes(const QString& a, const QString& b, int minutes) {
    // Expects the "HH:mm" that normalizeTime produces; a text of another shape gives none, which
    // the caller takes as not within the tolerance.
    const auto minutesOfDay = [](const QString& time) -> std::optional<int> {
        const QStringList parts = time.split(QLatin1Char(':'));
        if (parts.size() != 2) return std::nullopt;
        bool okHour = false, okMinute = false;
        const int hour = parts[0].toInt(&okHour);
        const int minute = parts[1].toInt(&okMinute);
        if (!okHour || !okMinute) return std::nullopt;
        return hour * 60 + minute;
    };
    const std::optional<int> first = minutesOfDay(a);
    const std::optional<int> second = minutesOfDay(b);
    if (!first || !second) return false;
    // The limit is inclusive: 13:05 is 785 and 13:07 is 787, so a tolerance of 2 accepts them and
    // 13:08 is refused.
    return std::abs(*first - *second) <= minutes;
}

// Width-folded (NFKC: "ＧＳ２５" is "gs25", half-width kana become full-width)
// and case-folded; the letters, their marks and the digits of every script
// stay, so that two Japanese names stay two names.
std::optional<QString> TransactionMatchingService::normalizeStoreName(const QString& store) {
    if (store.isEmpty()) return std::nullopt;
    const QString folded = store.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString kept;
    kept.reserve(folded.size());
    // Walks whole code points, since a character outside the basic plane takes two QChar units and
    // neither half would be recognised as a letter. Spaces and punctuation drop out, so "GS 25"
    // and "gs-25" both become "gs25".
    for (const char32_t codePoint : folded.toUcs4())
        if (QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint)) kept.append(QChar::fromUcs4(codePoint));
    return kept;
}

// Expects names already passed through normalizeStoreName, as the comparison itself is exact about
// case and width. Because empty texts return first, the divisions below never divide by zero.
double TransactionMatchingService::storeSimilarity(const QString& a, const QString& b) {
    // A name with nothing left to compare says nothing about the payment.
    if (a.isEmpty() || b.isEmpty()) return 0.0;
    if (a == b) return 1.0;
    const double longer = double(std::max(a.size(), b.size()));
    // "gs25" within "gs25강남점" gives 4 / 7, about 0.57, which is below the threshold: containment
    // alone is not enough for a match.
    if (a.contains(b) || b.contains(a)) return double(std::min(a.size(), b.size())) / longer;
    // One differing letter in names of nine, a distance of 1, gives 1 - 1/9, about 0.89.
    return 1.0 - double(editDistance(a, b)) / longer;
}

}  // namespace quillet
