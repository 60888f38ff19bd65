#pragma once

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "base/result.h"
#include "platform/state/provider.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

class AppLocalizations;
class Preferences;

// The preference that holds the user's currency code; absent until the first
// start has stored the detected one.
inline constexpr char kSelectedCurrencyKey[] = "selected_currency";
// A language code put there by other means; nothing in this application writes it.
inline constexpr char kSelectedLanguageKey[] = "selected_language";

// ---- currency ---------------------------------------------------------------

// Chooses the currency from what the device says, first match wins: country
// KR, language ko, country JP, language ja; then outside the +9 hour zone
// dollars for country US, else won; inside it yen when the zone's name
// mentions JST or JAPAN, else won. Countries come from `localeName` and then
// from `preferredLocales` (tags such as "en-US", "ko_KR"); languages likewise.
// Never fails: with nothing to go on the answer is won.
std::shared_ptr<const CurrencyConfig> detectCurrency(const QStringList& preferredLocales, const QString& localeName,
                                                     const QString& timeZoneName, qint64 timeZoneOffsetSeconds);

// detectCurrency of this machine's preferred languages, locale name and local
// time zone at this moment.
std::shared_ptr<const CurrencyConfig> detectCurrencyFromDevice();

// Stores the code in selected_currency; callers invalidate currencyConfigProvider.
VoidResult saveCurrencySelection(Preferences& preferences, const QString& code);

// The stored currency, else the one detected from the device. Invalidated by
// the currency settings after a new code is stored.
extern const Provider<const CurrencyConfig> currencyConfigProvider;

// A formatter for the current currency, rebuilt with it.
extern const Provider<const CurrencyFormatter> currencyFormatterProvider;

// Whether the More tab offers the currency settings: not for a Korean system.
extern const ValueProvider<bool> showCurrencySelectionProvider;

// ---- language ---------------------------------------------------------------

// The operating system's primary interface locale (its first preferred
// language). A provider so that tests can stand in another system.
QLocale platformPrimaryLocale();
extern const ValueProvider<QLocale> platformLocaleProvider;

// The window's locale: the language is `savedLangCode` when one is stored
// (even an empty one), else the platform's; "ko" gives ko_KR, "ja" ja_JP,
// anything else en_US.
QLocale resolveAppLocale(const QLocale& platformLocale, const std::optional<QString>& savedLangCode = std::nullopt);

// resolveAppLocale of the platform's locale and selected_language.
extern const ValueProvider<QLocale> appLocaleProvider;

// The localisation object of appLocaleProvider's language.
extern const Provider<const AppLocalizations> appLocalizationsProvider;

// The same rule for code that runs without the container (scheduled
// reminders): opens the preferences file itself.
QLocale resolveAppLocaleFromPrefs();

}  // namespace quillet
