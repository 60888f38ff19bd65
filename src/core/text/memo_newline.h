#pragma once

#include <QString>

namespace quillet {

// A text field's value: its text and selection (start == end is a caret).
struct TextFieldValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    bool operator==(const TextFieldValue&) const = default;
};

// Replaces the selection with one "\n" (at the end when the selection is
// invalid) and puts the caret right after it.
TextFieldValue insertNewlineAtSelection(const TextFieldValue& value);

}  // namespace quillet
