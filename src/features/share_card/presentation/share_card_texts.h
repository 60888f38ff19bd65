#pragma once

#include "l10n/app_language.h"

#include <QString>

namespace quillet {

// The card's words in the three languages.
struct ShareCardTexts {
    // "3일" / "3日" / "3 days", "1 day"; English counts only one as singular.
    static QString days(int count, AppLanguage language = currentLanguage());
    // "30일 중" / "30日中" / "of 30 days", "of 1 day".
    static QString noSpendOutOf(int count, AppLanguage language = currentLanguage());
    static QString tagline(AppLanguage language = currentLanguage());
};

}  // namespace quillet
