/*
 * Decides which currency and which interface language are in force, from a stored choice when
 * there is one and from the device otherwise. The decisions themselves are plain functions of
 * their arguments (detectCurrency, resolveAppLocale); thin wrappers feed them the system locale,
 * the clock and the preferences. Providers then chain the results: the currency configuration
 * feeds the formatter, and the platform locale feeds the app locale, which selects the
 * localisations. A dependent provider watches its source, so it follows when the source is
 * rebuilt.
 */
#include "core/currency/currency_provider.h"

#include "core/shell/shell_providers.h"
#include "l10n/app_localizations.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace quillet {

namespace {

// 32400 seconds. Seoul and Tokyo share this offset, so it alone cannot tell won from yen and
// detectCurrency goes on to the zone's name.
constexpr qint64 kJapanStandardOffsetSeconds = 9 * 3600;

struct LocaleParts {
    QString language;  // lower case, current form
    QString country;   // upper case, current form; empty when the tag has none
};

// Withdrawn codes that a platform may still report, in their current form.
QString currentLanguageCode(const QString& language) {
    static const QHash<QString, QString> successors{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    // The second argument is the default, so a code without a successor comes back unchanged: "iw"
    // gives "he", "ko" stays "ko".
    return successors.value(language, language);
}

QString currentCountryCode(const QString& country) {
    static const QHash<QString, QString> successors{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return successors.value(country, country);
}

// "zh-Hant-TW" -> zh / TW: the region is the first later subtag of two
// letters or three digits; a four-letter script subtag is skipped.
LocaleParts partsOfPreferredLocale(const QString& tag) {
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList subtags = tag.split(separators, Qt::SkipEmptyParts);
    LocaleParts parts;
    if (subtags.isEmpty()) return parts;
    parts.language = currentLanguageCode(subtags.front().toLower());
    // Starts after the language, because a two-letter language such as "ko" would otherwise pass
    // the region test itself.
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString& subtag = subtags.at(i);
        // The digit test keeps three-letter subtags from being taken for a region: "419" counts,
        // "yue" does not.
        const bool isRegion = subtag.size() == 2 || (subtag.size() == 3 && subtag.front().isDigit());
        if (isRegion) {
            parts.country = currentCountryCode(subtag.toUpper());
            break;
        }
    }
    return parts;
}

// "ko-KR", "ko_KR.UTF-8" and "ko_KR" all give "ko_KR".
QString normalizedLocaleName(const QString& localeName) {
    QString name = localeName.section(QLatin1Char('.'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

// Expects the underscore form made by normalizedLocaleName; a bare language such as "ko" has a
// single part and gives an empty country.
QString extractCountryFromLocaleName(const QString& normalizedName) {
    const QStringList parts = normalizedName.split(QLatin1Char('_'));
    return parts.size() >= 2 ? parts.at(1).toUpper() : QString();
}

// Takes the code from the language QLocale has recognised, not from the text of a tag, so
// comparisons with "ko" and "ja" do not depend on how the tag was written.
QString canonicalLanguageCode(const QLocale& locale) { return QLocale::languageToCode(locale.language()); }

}  // namespace

std::shared_ptr<const CurrencyConfig> detectCurrency(const QStringList& preferredLocales, const QString& localeName,
                                                     const QString& timeZoneName, qint64 timeZoneOffsetSeconds) {
    const QString normalized = normalizedLocaleName(localeName);

    // Sets lose the order of preference on purpose of the rules below: a Korean entry anywhere in
    // the list counts as much as the first. With "en_US" as the locale name and "en-US", "ko-KR"
    // preferred, countries holds US and KR and the answer is won.
    QSet<QString> countries;
    QSet<QString> languages;
    if (const QString country = extractCountryFromLocaleName(normalized); !country.isEmpty()) countries.insert(country);
    if (const QString language = normalized.section(QLatin1Char('_'), 0, 0).toLower(); !language.isEmpty()) {
        languages.insert(language);
    }
    for (const QString& tag : preferredLocales) {
        const LocaleParts parts = partsOfPreferredLocale(tag);
        if (!parts.country.isEmpty()) countries.insert(parts.country);
        if (!parts.language.isEmpty()) languages.insert(parts.language);
    }

    const auto krw = CurrencyConfig::fromCode(QStringLiteral("KRW"));
    const auto jpy = CurrencyConfig::fromCode(QStringLiteral("JPY"));
    // The order of these tests is the rule. Korean signs go before Japanese ones, so country JP
    // with language ko gives won, and a language match goes before the time zone is looked at.
    if (countries.contains(QStringLiteral("KR"))) return krw;
    if (languages.contains(QStringLiteral("ko"))) return krw;
    if (countries.contains(QStringLiteral("JP"))) return jpy;
    if (languages.contains(QStringLiteral("ja"))) return jpy;
    // Country US matters only outside the +9 hour zone. With "en_US" alone, an offset of -18000
    // gives dollars, while at 32400 the zone name "JST" gives yen and "KST" gives won.
    if (timeZoneOffsetSeconds != kJapanStandardOffsetSeconds) {
        return countries.contains(QStringLiteral("US")) ? CurrencyConfig::fromCode(QStringLiteral("USD")) : krw;
    }
    const QString zone = timeZoneName.toUpper();
    return zone.contains(QStringLiteral("JST")) || zone.contains(QStringLiteral("JAPAN")) ? jpy : krw;
}

std::shared_ptr<const CurrencyConfig> detectCurrencyFromDevice() {
    const QLocale system = QLocale::system();
    // Abbreviation and offset are both taken from one instant of the current Clock, so they agree
    // with each other even around a change of daylight saving time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::current().nowMillisecondsSinceEpoch());
    return detectCurrency(system.uiLanguages(), system.name(), now.timeZoneAbbreviation(), now.offsetFromUtc());
}

VoidResult saveCurrencySelection(Preferences& preferences, const QString& code) {
    const QString key = QString::fromLatin1(kSelectedCurrencyKey);
    // Must be read before the write, since a failed setString still leaves the new code in the
    // store. An absent key is kept apart from a stored value, so that undoing the write removes
    // the key and detection applies again.
    const std::optional<QString> previous = preferences.getString(key);
    if (!preferences.setString(key, code)) {
        // The store keeps a value it could not write; put the old one back so
        // that a later rebuild does not show a currency that was never saved.
        if (previous) preferences.setString(key, *previous);
        else preferences.remove(key);
        return Failure(QStringLiteral("Failed to save the currency selection"));
    }
    return ok();
}

const Provider<const CurrencyConfig> currencyConfigProvider{
    [](Ref& ref) {
        const auto preferences = ref.watch(sharedPreferencesProvider);
        const auto stored = preferences->getString(QString::fromLatin1(kSelectedCurrencyKey));
        // Detection runs only when no code is stored. A stored code that matches no configuration
        // does not bring it back: fromCode answers with won.
        return stored ? CurrencyConfig::fromCode(*stored) : detectCurrencyFromDevice();
    },
    QStringLiteral("currencyConfigProvider")};

const Provider<const CurrencyFormatter> currencyFormatterProvider{
    [](Ref& ref) { return std::make_shared<const CurrencyFormatter>(ref.watch(currencyConfigProvider)); },
    QStringLiteral("currencyFormatterProvider")};

const ValueProvider<bool> showCurrencySelectionProvider{
    [](Ref& ref) { return canonicalLanguageCode(ref.watch(platformLocaleProvider)) != QStringLiteral("ko"); },
    QStringLiteral("showCurrencySelectionProvider")};

QLocale platformPrimaryLocale() {
    const QLocale system = QLocale::system();
    const QStringList preferred = system.uiLanguages();
    // The first interface language may differ from the system locale, which also governs formats;
    // the system locale serves only when the list is empty.
    return preferred.isEmpty() ? system : QLocale(preferred.front());
}

const ValueProvider<QLocale> platformLocaleProvider{[](Ref&) { return platformPrimaryLocale(); },
                                                    QStringLiteral("platformLocaleProvider")};

QLocale resolveAppLocale(const QLocale& platformLocale, const std::optional<QString>& savedLangCode) {
    // A saved language replaces the platform's entirely: saved "ja" on a Korean system gives
    // ja_JP, and saved "fr" gives en_US without falling back to Korean.
    const QString language = savedLangCode ? *savedLangCode : canonicalLanguageCode(platformLocale);
    if (language == QStringLiteral("ko")) return QLocale(QLocale::Korean, QLocale::SouthKorea);
    if (language == QStringLiteral("ja")) return QLocale(QLocale::Japanese, QLocale::Japan);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

const ValueProvider<QLocale> appLocaleProvider{
    [](Ref& ref) {
        const auto preferences = ref.watch(sharedPreferencesProvider);
        return resolveAppLocale(ref.watch(platformLocaleProvider),
                                preferences->getString(QString::fromLatin1(kSelectedLanguageKey)));
    },
    QStringLiteral("appLocaleProvider")};

const Provider<const AppLocalizations> appLocalizationsProvider{
    [](Ref& ref) { return lookupAppLocalizations(ref.watch(appLocaleProvider)); },
    QStringLiteral("appLocalizationsProvider")};

// Each call reads the preferences file and the system locale afresh and shares no state with the
// providers above.
QLocale resolveAppLocaleFromPrefs() {
    const Preferences preferences(Preferences::defaultFilePath());
    return resolveAppLocale(platformPrimaryLocale(), preferences.getString(QString::fromLatin1(kSelectedLanguageKey)));
}

}  // namespace quillet
