/*
 * Computes the text and caret that follow from typing a line break into a field.
 */
#include "core/text/memo_newline.h"

#include <algorithm>

namespace quillet {

TextFieldValue insertNewlineAtSelection(const TextFieldValue& value) {
    const int length = static_cast<int>(value.text.size());
    int start = value.selectionStart;
    int end = value.selectionEnd;
    if (start < 0 || end < 0) {
        start = end = length;
    }
    // Orders a selection dragged backwards and limits it to the text: in "abcd", 3 to 1 becomes 1
    // to 3, giving "a\nd" with the caret at 2.
    start = std::clamp(std::min(start, end), 0, length);
    end = std::clamp(std::max(value.selectionStart, value.selectionEnd), start, length);
    if (value.selectionStart < 0 || value.selectionEnd < 0) end = start;
    const QString text = value.text.left(start) + QLatin1Char('\n') + value.text.mid(end);
    return {text, start + 1, start + 1};
}

}  // namespace quillet
