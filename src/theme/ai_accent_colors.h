#pragma once

#include <QColor>

namespace quillet {

// The violet that marks what the AI writes for the user (the report
// button and its sparkle), the same in both brightnesses. Header-only, so
// the theme folder's unity batches keep their members.
struct AiAccentColors {
    static inline const QColor violetLight{0xA7, 0x8B, 0xFA};
    static inline const QColor violet{0x8B, 0x5C, 0xF6};
    static inline const QColor violetDeep{0x6D, 0x28, 0xD9};
};

}  // namespace quillet
