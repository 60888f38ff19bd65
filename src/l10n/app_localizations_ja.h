/*
 * Declares the Japanese variant, which adds only a constructor choosing its texts.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace quillet {

class AppLocalizationsJa final : public AppLocalizations {
public:
    AppLocalizationsJa();
};

}  // namespace quillet
