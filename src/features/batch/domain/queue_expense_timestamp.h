#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// Minutes since midnight (0 to 1439) of a parsed time text: "14:05",
// "오후 2:05" or "2:05 PM" (the Korean and English half-day markers take
// hours up to 12 only); none for anything else.
std::optional<int> parseParsedTimeMinutes(const std::optional<QString>& text);

// The moment an expense from parsed data is dated, in ms since the epoch,
// seconds zero: the parsed "yyyy-MM-dd" day when it exists in the calendar,
// else the capture's local day; the parsed time when readable, else the
// capture's hour and minute. Never fails.
qint64 resolveQueueExpenseTimestamp(const QDateTime& capturedAt, const QString& parsedDate,
                                    const std::optional<QString>& parsedTime);

}  // namespace quillet
