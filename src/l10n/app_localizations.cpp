/*
 * Hands out localisation objects in two ways. of() and current() share static instances picked by
 * currentLanguage(), while the lookup functions build a new object for the locale they are given
 * and ignore the language in force. After installAppLocale the next of() returns the new language,
 * but a reference taken earlier keeps its old one.
 */
#include "l10n/app_localizations.h"

#include "base/error.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_ko.h"

namespace quillet {

namespace {

// QLocale already maps withdrawn codes ("iw", "in") to their successors.
QString canonicalLanguageCode(const QLocale& locale) { return QLocale::languageToCode(locale.language()); }

}  // namespace

const AppLocalizations& AppLocalizations::of() {
    static const AppLocalizationsKo korean;
    static const AppLocalizationsJa japanese;
    static const AppLocalizationsEn english;
    switch (currentLanguage()) {
        case AppLanguage::Korean: return korean;
        case AppLanguage::Japanese: return japanese;
        case AppLanguage::English: break;
    }
    return english;
}

// The aliasing constructor joins an empty owner to the address, so dropping the last copy deletes
// nothing.
std::shared_ptr<const AppLocalizations> AppLocalizations::current() {
    // No owner: the objects of of() are statics.
    return std::shared_ptr<const AppLocalizations>(std::shared_ptr<const AppLocalizations>(), &of());
}

// Only the language counts, not the territory: en_GB is supported, fr_FR is not.
bool AppLocalizations::isSupported(const QLocale& locale) {
    const QString code = canonicalLanguageCode(locale);
    return code == QStringLiteral("en") || code == QStringLiteral("ja") || code == QStringLiteral("ko");
}

const QList<QLocale>& supportedAppLocales() {
    static const QList<QLocale> locales{QLocale(QLocale::English), QLocale(QLocale::Japanese), QLocale(QLocale::Korean)};
    return locales;
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
    const QString code = canonicalLanguageCode(locale);
    if (code == QStringLiteral("en")) return std::make_shared<const AppLocalizationsEn>();
    if (code == QStringLiteral("ja")) return std::make_shared<const AppLocalizationsJa>();
    if (code == QStringLiteral("ko")) return std::make_shared<const AppLocalizationsKo>();
    // The message shows the name with underscores, so de-AT appears as de_AT.
    QString name = locale.bcp47Name();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    throw Error(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + name +
                QStringLiteral("\". This is likely an issue with the localizations generation tool. Please file an "
                               "issue on GitHub with a reproducible sample app and the gen-l10n configuration that "
                               "was used."));
}

void installAppLocale(const QLocale& appLocale) {
    QLocale::setDefault(appLocale);
    // Needed besides the Qt default, because a language set earlier would otherwise still win in
    // currentLanguage().
    setCurrentLanguage(languageForLocale(appLocale));
}

// French gets Korean here, although languageForLocale maps it to English. Checking first keeps the
// lookup from throwing.
std::shared_ptr<const AppLocalizations> lookupAppLocalizationsOrKorean(const QLocale& locale) {
    if (!AppLocalizations::isSupported(locale)) return std::make_shared<const AppLocalizationsKo>();
    return lookupAppLocalizations(locale);
}

}  // namespace quillet
