#pragma once

#include "base/json.h"
#include "core/time/instant.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <optional>

namespace quillet::shared_history {

// The stored text of a backend time: local-time ISO-8601; text that does not
// parse is kept as it came; absent stays absent.
inline QVariant timeText(const Json& value) {
    if (value.is_null()) return {};
    const QString text = value.is_string() ? jsonString(value) : fromStd(value.dump());
    if (const std::optional<Instant> parsed = Instant::parse(text)) return parsed->toLocal().toIso8601();
    return text;
}

// For ordering rows: a missing or unreadable time counts as the epoch.
inline Instant timeOf(const Json& value) {
    if (value.is_string())
        if (const std::optional<Instant> parsed = Instant::parse(jsonString(value))) return *parsed;
    return Instant::fromMillisecondsSinceEpoch(0, true);
}

// A number truncated to an integer; anything else is none.
inline std::optional<qint64> truncated(const Json& value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number()) return qint64(std::trunc(value.get<double>()));
    return std::nullopt;
}

// Up to the last millisecond of the day, local time.
inline Instant endOfDay(const QDate& date) { return Instant::fromDateTime(QDateTime(date, QTime(23, 59, 59, 999))); }

}  // namespace quillet::shared_history
