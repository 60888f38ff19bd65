/*
 * Registers the provider whose factory builds the plain EntryKeyboardInset, which reports no
 * keyboard.
 */
#include "features/expense/presentation/entry_keyboard_inset.h"

namespace quillet {

const Provider<EntryKeyboardInset> entryKeyboardInsetProvider{
    [](Ref&) { return std::make_shared<EntryKeyboardInset>(); }, QStringLiteral("entryKeyboardInsetProvider")};

}  // namespace quillet
