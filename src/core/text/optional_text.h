#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Whether an optional text is there and not empty.
inline bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The text, or none when it is empty.
inline std::optional<QString> nonEmptyTextOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The printed form of an optional text in a record's log line: "null" when absent.
inline QString textOrNullForm(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }

// The text trimmed; none when nothing is left (or there was none).
inline std::optional<QString> trimmedTextOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
inline std::optional<QString> trimmedTextOrNone(const std::optional<QString>& text) {
    return text ? trimmedTextOrNone(*text) : std::nullopt;
}

}  // namespace quillet
