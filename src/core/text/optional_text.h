#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Whether an optional text is there and not empty.
inline bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace quillet
