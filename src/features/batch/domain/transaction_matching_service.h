#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Decides whether two analysed queue items are captures of one payment, from
// their parsed amount, date, time and store. Pure rules; writes only debug
// traces.
class TransactionMatchingService {
public:
    static constexpr double kStoreSimilarityThreshold = 0.7;

    // Both sides of a comparison. Amounts are whole numbers (the caller drops
    // the fraction); `bothFallback` says both dates were taken from the
    // capture time rather than read from the image.
    struct Pair {
        qint64 amountA = 0;
        qint64 amountB = 0;
        bool bothFallback = false;
        QString dateA;
        QString dateB;
        bool crossApp = false;
        QString storeA;
        QString storeB;
        std::optional<QString> timeA;
        std::optional<QString> timeB;
    };

    // Equal non-zero amounts, then date and time, then store; a pair of
    // notifications from two apps gets a day (when both dates are fallbacks)
    // and two minutes of slack and no store comparison.
    static bool isMatch(const Pair& pair);

    // "yyyy-MM-dd" from "2025.3.7", "3/7", "3월 7일" (the last two in the
    // current year); none when no form is found. The calendar is not checked.
    static std::optional<QString> normalizeDate(const QString& text);
    // "HH:mm" on the 24-hour clock from "13:05", "오후 1:05" or "1:05 PM".
    static std::optional<QString> normalizeTime(const std::optional<QString>& text);
    // Width- and case-folded, only the letters and digits of any script
    // kept; none for an empty store (the result itself may be empty).
    static std::optional<QString> normalizeStoreName(const QString& store);
    // 0 when either text is empty, else 1 for equal texts, the length ratio
    // when one contains the other, else one minus the edit distance over the
    // longer length.
    static double storeSimilarity(const QString& a, const QString& b);

private:
    static bool isDateTimeMatch(const Pair& pair, int dayTolerance, int minuteTolerance);
    static bool isTimeWithinMinutes(const QString& a, const QString& b, int minutes);
};

}  // namespace quillet
