#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Whether an optional text is there and not empty.
inline bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The printed form of an optional text in a record's log line: "null" when absent.
inline QString textOrNullForm(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }

}  // namespace quillet
