/*
 * Declares the Korean variant, which adds only a constructor choosing its texts.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace quillet {

class AppLocalizationsKo final : public AppLocalizations {
public:
    AppLocalizationsKo();
};

}  // namespace quillet
