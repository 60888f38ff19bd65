#pragma once

#include "platform/state/provider.h"

namespace quillet {

// How much of the window the system's on-screen keyboard covers at the
// bottom, in logical pixels. The desktop has no such keyboard, so the real
// answer is always 0; tests install one that says otherwise, so that the
// entry screen's rules for switching between the keyboard and its own
// panels stay testable.
class EntryKeyboardInset {
public:
    virtual ~EntryKeyboardInset() = default;
    virtual double bottomInset() const { return 0; }

    // The keyboard counts as shown above 50 logical pixels.
    bool isKeyboardShown() const { return bottomInset() > 50; }
};

extern const Provider<EntryKeyboardInset> entryKeyboardInsetProvider;

}  // namespace quillet
