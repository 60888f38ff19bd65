/*
 * Resolves the interface language: a value given to setCurrentLanguage wins, otherwise it is
 * worked out from Qt's default locale again on each call.
 */
#include "l10n/app_language.h"

#include <optional>

namespace quillet {

namespace {
// Empty until setCurrentLanguage runs; nothing here empties it again.
std::optional<AppLanguage> chosenLanguage;
}

AppLanguage languageForLocale(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::Korean: return AppLanguage::Korean;
        case QLocale::Japanese: return AppLanguage::Japanese;
        default: return AppLanguage::English;
    }
}

AppLanguage currentLanguage() { return chosenLanguage.value_or(languageForLocale(QLocale())); }

void setCurrentLanguage(AppLanguage language) { chosenLanguage = language; }

}  // namespace quillet
