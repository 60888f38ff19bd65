/*
 * Sorts the difference between a value the AI read and the value finally saved into a short label,
 * separately for amount, date, time and store. The three text comparisons share one path: no AI
 * value gives no label, emptinessKind() settles the cases with a blank side, and only then are the
 * two values parsed or normalised and compared. An empty result means that no comparison was
 * possible, which differs from "none" or "0" for equal values.
 */
#include "features/batch/domain/ai_edit_delta.h"

#include "core/time/instant.h"
#include "features/batch/domain/queue_expense_timestamp.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace quillet {

namespace {

// Counts digits after rounding, so 999.6 becomes 1000 and has 4. A minus sign would be counted
// too, but the caller passes only amounts above zero.
int decimalDigits(double amount) { return int(QString::number(std::llround(amount)).size()); }

// Both texts trimmed; "filled" or "cleared" when only one side holds text,
// none when neither does, else no answer yet (the caller compares).
std::optional<std::optional<QString>> emptinessKind(const QString& ai, const QString& saved) {
    // The outer optional says whether the matter is settled, the inner one holds the label. Two
    // blanks are settled without a label, so this must not be written as nullopt, which would send
    // the caller on to compare.
    if (ai.isEmpty() && saved.isEmpty()) return std::optional<QString>();
    if (ai.isEmpty()) return std::optional<QString>(QStringLiteral("filled"));
    if (saved.isEmpty()) return std::optional<QString>(QStringLiteral("cleared"));
    return std::nullopt;
}

}  // namespace

// An amount of zero or less counts as blank, so 0 against 5000 is "filled" and 5000 against 0 is
// "cleared".
std::optional<QString> AiEditDelta::amountEditKind(std::optional<double> aiAmount, std::optional<double> savedAmount) {
    if (!aiAmount || !savedAmount) return std::nullopt;
    const double ai = *aiAmount;
    const double saved = *savedAmount;
    if (ai <= 0 && saved <= 0) return std::nullopt;
    if (ai <= 0) return QStringLiteral("filled");
    if (saved <= 0) return QStringLiteral("cleared");
    if (ai == saved) return QStringLiteral("none");
    // The checks above leave both amounts positive, so the division is defined. 1200 saved as
    // 12000 gives 10, "x10_up"; 1200 saved as 1500 gives 1.25 with four digits each,
    // "same_digits"; 9000 saved as 10000 gives about 1.11 with four against five digits, "other".
    const double ratio = saved / ai;
    if (ratio >= 10) return QStringLiteral("x10_up");
    if (ratio <= 0.1) return QStringLiteral("x10_down");
    return decimalDigits(ai) == decimalDigits(saved) ? QStringLiteral("same_digits") : QStringLiteral("other");
}

std::optional<QString> AiEditDelta::dateEditDaysBucket(const std::optional<QString>& aiDate, const std::optional<QString>& savedDate) {
    if (!aiDate) return std::nullopt;
    const QString ai = aiDate->trimmed();
    // A missing saved date is treated as blank and can yield "cleared", whereas a missing AI date
    // has already ended the method.
    const QString saved = savedDate.value_or(QString()).trimmed();
    if (const auto kind = emptinessKind(ai, saved)) return *kind;
    const std::optional<QDate> aiDay = parseDate(ai);
    const std::optional<QDate> savedDay = parseDate(saved);
    // Text that is present but cannot be read as a date gives no label rather than a guessed
    // distance.
    if (!aiDay || !savedDay) return std::nullopt;
    // Calendar days, so a daylight-saving day counts as one like any other.
    const qint64 days = std::llabs(aiDay->daysTo(*savedDay));
    if (days == 0) return QStringLiteral("0");
    if (days == 1) return QStringLiteral("1");
    if (days <= 7) return QStringLiteral("2-7");
    if (days <= 30) return QStringLiteral("8-30");
    return QStringLiteral("31+");
}

std::optional<QString> AiEditDelta::timeEditMinutesBucket(const std::optional<QString>& aiTime, const std::optional<QString>& savedTime) {
    if (!aiTime) return std::nullopt;
    const QString ai = aiTime->trimmed();
    const QString saved = savedTime.value_or(QString()).trimmed();
    if (const auto kind = emptinessKind(ai, saved)) return *kind;
    const std::optional<int> aiMinutes = parseParsedTimeMinutes(ai);
    const std::optional<int> savedMinutes = parseParsedTimeMinutes(saved);
    if (!aiMinutes || !savedMinutes) return std::nullopt;
    int difference = std::abs(*aiMinutes - *savedMinutes);
    // 23:55 and 00:05 are ten minutes apart, not 1430.
    if (difference > 720) difference = 1440 - difference;
    // After the turn across midnight the difference is at most 720, so "61+" reaches up to twelve
    // hours. 09:10 against 09:16 is 6 minutes and falls into "6-60".
    if (difference == 0) return QStringLiteral("0");
    if (difference <= 5) return QStringLiteral("1-5");
    if (difference <= 60) return QStringLiteral("6-60");
    return QStringLiteral("61+");
}

std::optional<QString> AiEditDelta::storeEditKind(const std::optional<QString>& aiStore, const std::optional<QString>& savedStore) {
    if (!aiStore) return std::nullopt;
    // Blankness is judged after normalising, so a name made only of separators or company markers
    // counts as empty.
    const QString ai = normalizeStoreForDelta(aiStore);
    const QString saved = normalizeStoreForDelta(savedStore);
    if (const auto kind = emptinessKind(ai, saved)) return *kind;
    if (ai == saved) return QStringLiteral("none");
    // Needs the blank cases settled beforehand, because every string contains the empty one and
    // would pass as "similar".
    if (ai.contains(saved) || saved.contains(ai)) return QStringLiteral("similar");
    return QStringLiteral("different");
}

QString AiEditDelta::normalizeStoreForDelta(const std::optional<QString>& store) {
    static const QRegularExpression companyMarkers(QStringLiteral("주식회사|㈜|\\(주\\)"));
    static const QRegularExpression separators(QStringLiteral("[\\s()\\[\\]\\-_.,·]"));
    QString normalized = store.value_or(QString());
    normalized.remove(companyMarkers);
    // Must follow the company markers: with the brackets removed first, "(주)" would no longer
    // match and its letter would stay in the name. In this order "(주)ABC Mart" becomes "abcmart".
    normalized.remove(separators);
    return normalized.toLower();
}

std::optional<QDate> AiEditDelta::parseDate(const QString& text) {
    const std::optional<Instant> parsed = Instant::parse(text.trimmed());
    if (!parsed) return std::nullopt;
    // The calendar day in the zone the text was written in.
    return parsed->toDateTime().date();
}

}  // namespace quillet
