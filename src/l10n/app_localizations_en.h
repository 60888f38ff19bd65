/*
 * Declares the English variant, which adds only a constructor choosing its texts.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace quillet {

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn();
};

}  // namespace quillet
