#pragma once

#include <QString>

namespace quillet {

class CurrencyConfig;

// The script the text recognition reads receipts in, chosen by the user's
// currency: "japanese" for yen, "latin" for dollars, "korean" otherwise.
QString recognitionScriptFor(const CurrencyConfig& currency);

}  // namespace quillet
