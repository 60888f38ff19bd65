#pragma once

#include "base/json.h"
#include "core/database/row.h"
#include "core/time/instant.h"
#include "core/time/now_instant.h"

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

// The mirror's bookkeeping columns of a history row from the backend (or
// the map just sent): clean, its times as local text, now when absent.
inline void appendBookkeeping(Row& mirror, const Json& history) {
    const Json& created = history.value("created_at", Json());
    const Json& updated = history.value("updated_at", Json());
    const QVariant createdAt = timeText(created);
    // A row not changed since it was made carries one time twice: read once.
    const QVariant updatedAt = updated == created ? createdAt : timeText(updated);
    const QString now = createdAt.isValid() && updatedAt.isValid() ? QString() : nowInstant().toIso8601();
    const Json source = history.value("source_device", Json());
    mirror.append(QStringLiteral("cloud_id"), jsonString(history.value("cloud_id", Json())));
    mirror.append(QStringLiteral("is_dirty"), 0);
    mirror.append(QStringLiteral("deleted_at"), timeText(history.value("deleted_at", Json())));
    mirror.append(QStringLiteral("source_device"), source.is_string() ? jsonString(source) : QStringLiteral("desktop"));
    mirror.append(QStringLiteral("created_at"), createdAt.isValid() ? createdAt : QVariant(now));
    mirror.append(QStringLiteral("updated_at"), updatedAt.isValid() ? updatedAt : QVariant(now));
}

}  // namespace quillet::shared_history
