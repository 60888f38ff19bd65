#pragma once

#include "l10n/app_language.h"
#include "platform/state/provider.h"

namespace quillet {

// The currency is offered for choice only where the device's language is not
// Korean (a Korean device always keeps won).
inline const ValueProvider<bool> showCurrencySelectionProvider{
    [](Ref&) { return languageForLocale(QLocale::system()) != AppLanguage::Korean; },
    QStringLiteral("showCurrencySelectionProvider")};

}  // namespace quillet
