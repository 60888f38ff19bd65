#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quillet {

// How far what the user saved lies from what the AI first read, in coarse
// classes that carry no value itself. Each measure is none when there is
// nothing to compare.
class AiEditDelta {
public:
    // "filled", "cleared", "none", "x10_up", "x10_down", "same_digits", "other".
    static std::optional<QString> amountEditKind(std::optional<double> aiAmount, std::optional<double> savedAmount);
    // "filled", "cleared", or the whole days between the two: "0", "1", "2-7", "8-30", "31+".
    static std::optional<QString> dateEditDaysBucket(const std::optional<QString>& aiDate, const std::optional<QString>& savedDate);
    // "filled", "cleared", or the minutes between the two times of day, the
    // short way round midnight: "0", "1-5", "6-60", "61+".
    static std::optional<QString> timeEditMinutesBucket(const std::optional<QString>& aiTime, const std::optional<QString>& savedTime);
    // "filled", "cleared", "none", "similar" (one contains the other), "different".
    static std::optional<QString> storeEditKind(const std::optional<QString>& aiStore, const std::optional<QString>& savedStore);

    // Without company markers ("주식회사", "㈜", "(주)"), blanks and
    // punctuation, in lower case.
    static QString normalizeStoreForDelta(const std::optional<QString>& store);

private:
    static std::optional<QDate> parseDate(const QString& text);
};

}  // namespace quillet
