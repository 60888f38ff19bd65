/*
 * Tests how the currency and the app language are chosen from stored settings, with the device as
 * the fallback. Detection and language resolution are called directly with tables of inputs. The
 * provider tests instead override the preferences or the platform locale in a container and read
 * what is derived from them: the stored code gives the config, and the config gives the formatter.
 * Derived values are kept until invalidated, so writing to the store alone changes nothing a
 * container has already built.
 */
#include "core/currency/currency_provider.h"

#include "core/shell/shell_providers.h"
#include "l10n/app_localizations.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"

#include <QFile>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Offsets are in seconds, so +9 hours is 32400.
constexpr qint64 kHour = 3600;

TEST(DetectCurrencyTest, DetectionTable) {
    struct Case {
        // These entries are weighed together with localeName. With {"en-US", "ko"} and "en_US" the
        // result is won, because the Korean language outranks a US country even from second place
        // in the list. In "zh-Hant-US" the country is found behind the script part.
        QStringList preferred;
        QString localeName;
        QString zoneName;
        // The offset must match +9 hours exactly: "JST" at 32401 seconds gives won, not yen.
        qint64 offset;
        QString want;
    };
    // Korean or Japanese in the locale beats the clock: "ko" at -8 hours is won and "en_JP" at +1
    // hour is yen. A US country does not: "en_US" at +9 hours gives yen or won by zone name, and
    // dollars only at another offset.
    const Case cases[] = {
        // Country KR is tested before the Japanese language, language ko before country JP.
        {{}, "ja_KR", "KST", 9 * kHour, "KRW"},
        {{}, "ko_JP", "JST", 9 * kHour, "KRW"},
        {{}, "ko", "PST", -8 * kHour, "KRW"},
        {{}, "ja", "UTC", 0, "JPY"},
        {{}, "en_JP", "CET", 1 * kHour, "JPY"},
        // Outside +9 hours: dollars only for a US country, otherwise won.
        {{}, "en_US", "EST", -5 * kHour, "USD"},
        {{}, "en_GB", "GMT", 0, "KRW"},
        {{}, "de_DE", "CET", 1 * kHour, "KRW"},
        // Inside +9 hours the zone's name decides between yen and won.
        {{}, "en_US", "Korea Standard Time", 9 * kHour, "KRW"},
        {{}, "en", "JST", 9 * kHour, "JPY"},
        {{}, "en_US", "Japan Standard Time", 9 * kHour, "JPY"},
        {{}, "en_US", "jst", 9 * kHour, "JPY"},
        {{}, "en_US", "Tokyo Standard Time", 9 * kHour, "KRW"},
        {{}, "en", "JST", 9 * kHour + 1, "KRW"},
        // Locale name forms: "-" separators and encodings.
        {{}, "en-US", "EST", -5 * kHour, "USD"},
        {{}, "en_US.UTF-8", "EST", -5 * kHour, "USD"},
        {{}, "ko-KR.UTF-8", "EST", -5 * kHour, "KRW"},
        // Preferred locales add countries and languages.
        {{"ja-JP"}, "C", "UTC", 0, "JPY"},
        {{"en-US", "ko"}, "en_US", "EST", -5 * kHour, "KRW"},
        {{"zh-Hant-US"}, "C", "EST", -5 * kHour, "USD"},
        {{"en-US"}, "", "EST", -5 * kHour, "USD"},
        {{"iw-IL", "en"}, "", "IST", 2 * kHour, "KRW"},
        // Nothing to go on.
        {{}, "", "", 0, "KRW"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectCurrency(c.preferred, c.localeName, c.zoneName, c.offset)->code(), c.want)
            << c.preferred.join(',').toStdString() << " / " << c.localeName.toStdString() << " / "
            << c.zoneName.toStdString() << " / " << c.offset;
    }
}

// GoogleTest builds a new fixture for each test, so every test has its own folder and no stored
// key carries over to the next.
class CurrencyProvidersTest : public ::testing::Test {
protected:
    // Tests hand the returned pointer to the container and keep it themselves, so what they write
    // is seen by the providers through the same object.
    std::shared_ptr<Preferences> openPreferences() {
        return std::make_shared<Preferences>(_dir.file(QStringLiteral("prefs.json")));
    }

    test::TempDir _dir;
};

TEST_F(CurrencyProvidersTest, StoredCodeWinsAndUnknownCodesGiveWonWithoutTouchingTheStore) {
    auto preferences = openPreferences();
    preferences->setString(kSelectedCurrencyKey, "USD");
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
    EXPECT_EQ(container.read(currencyConfigProvider)->code(), "USD");
    EXPECT_EQ(container.read(currencyFormatterProvider)->format(-1500), "$1,500");
    EXPECT_EQ(container.read(currencyConfigProvider)->incomeRanges().front().label, "Under $2,000");

    preferences->setString(kSelectedCurrencyKey, "eur");
    // The config was already built as dollars, so the new code is picked up only after this call.
    container.invalidate(currencyConfigProvider);
    EXPECT_EQ(container.read(currencyConfigProvider)->code(), "KRW");
    // The fallback to won is not written back: the unknown code stays in the store as it was.
    EXPECT_EQ(preferences->stringValue(kSelectedCurrencyKey), "eur");
}

TEST_F(CurrencyProvidersTest, WithoutAStoredCodeTheDeviceDecides) {
    auto preferences = openPreferences();
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
    // The expected value comes from the detection itself because it depends on the machine running
    // the test. The next check shows that a detected currency is not saved as if the user had
    // picked it.
    EXPECT_EQ(container.read(currencyConfigProvider)->code(), detectCurrencyFromDevice()->code());
    EXPECT_FALSE(preferences->contains(kSelectedCurrencyKey));
}

TEST_F(CurrencyProvidersTest, SavingAndInvalidatingRebuildsTheFormatter) {
    auto preferences = openPreferences();
    preferences->setString(kSelectedCurrencyKey, "KRW");
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
    QObject context;
    QStringList seen;
    // Listening does not deliver the current value, and neither the first read nor the save
    // triggers the callback. Only the rebuild after invalidation does, so the list ends with the
    // yen text alone.
    container.listen(currencyFormatterProvider, &context,
                     [&](const std::shared_ptr<const CurrencyFormatter>& formatter) { seen << formatter->format(2500); });
    EXPECT_EQ(container.read(currencyFormatterProvider)->format(2500), "2,500원");

    // Saving writes the code but leaves the container alone; whoever saves must invalidate the
    // config provider afterwards.
    ASSERT_TRUE(saveCurrencySelection(*preferences, "JPY").isSuccess());
    EXPECT_EQ(container.read(currencyFormatterProvider)->format(2500), "2,500원");  // until invalidated
    // Invalidating the config is enough, since the formatter is built from it and follows.
    container.invalidate(currencyConfigProvider);
    EXPECT_EQ(container.read(currencyFormatterProvider)->format(2500), "2,500円");
    EXPECT_EQ(seen, QStringList{"2,500円"});
    // A second Preferences object on the same path shows that the code reached the file and not
    // just the memory of the first.
    EXPECT_EQ(Preferences(preferences->filePath()).stringValue(kSelectedCurrencyKey), "JPY");
}

TEST_F(CurrencyProvidersTest, SaveReportsAStoreThatCannotWrite) {
    // A folder where the preferences file should be: the write must fail.
    ASSERT_TRUE(QDir(_dir.path()).mkpath(QStringLiteral("prefs.json")));
    Preferences preferences(_dir.file(QStringLiteral("prefs.json")));
    EXPECT_TRUE(saveCurrencySelection(preferences, "JPY").isFailure());
}

TEST_F(CurrencyProvidersTest, CurrencySettingsAreOfferedUnlessTheSystemIsKorean) {
    // The language decides, not the country: Korean in the United States still hides the setting.
    const std::pair<QLocale, bool> cases[] = {
        {QLocale(QLocale::Korean, QLocale::SouthKorea), false},
        {QLocale(QLocale::Korean, QLocale::UnitedStates), false},
        {QLocale(QLocale::Japanese, QLocale::Japan), true},
        {QLocale(QLocale::English, QLocale::UnitedStates), true},
    };
    for (const auto& [platform, offered] : cases) {
        ProviderContainer container({platformLocaleProvider.overrideWithValue(platform)});
        EXPECT_EQ(container.read(showCurrencySelectionProvider), offered) << platform.name().toStdString();
    }
}

TEST(ResolveAppLocaleTest, StoredLanguageElsePlatformLanguage) {
    struct Case {
        QLocale platform;
        // Absent and empty differ. Without a value the platform language is used, while an empty
        // or unsupported value still overrides the platform and gives English, so a Korean system
        // with "" resolves to en_US rather than ko_KR.
        std::optional<QString> saved;
        QString want;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), std::nullopt, "en_US"},
        {QLocale(QLocale::Japanese, QLocale::SouthKorea), std::nullopt, "ja_JP"},  // only the language counts
        {QLocale(QLocale::Korean, QLocale::Japan), std::nullopt, "ko_KR"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), std::nullopt, "en_US"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QString("ja"), "ja_JP"},
        {QLocale(QLocale::Japanese, QLocale::Japan), QString("ko"), "ko_KR"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), QString(""), "en_US"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), QString("de"), "en_US"},
        {QLocale("iw"), std::nullopt, "en_US"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveAppLocale(c.platform, c.saved).name(), c.want)
            << c.platform.name().toStdString() << " / " << c.saved.value_or("<none>").toStdString();
    }
}

TEST_F(CurrencyProvidersTest, AppLocaleFollowsTheStoredLanguageIndependentOfTheCurrency) {
    auto preferences = openPreferences();
    preferences->setString(kSelectedCurrencyKey, "KRW");
    {
        // This container is limited to the block. The language is stored after it is gone, and the
        // second container then resolves the locale afresh.
        ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences),
                                     platformLocaleProvider.overrideWithValue(QLocale(QLocale::German))});
        EXPECT_EQ(container.read(appLocaleProvider).name(), "en_US");
        EXPECT_EQ(container.read(appLocalizationsProvider)->localeName(), "en");
        // English as the app language leaves the won in place, since the currency comes from its
        // own key.
        EXPECT_EQ(container.read(currencyFormatterProvider)->format(100), "100원");
    }
    preferences->setString(kSelectedLanguageKey, "ja");
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences),
                                 platformLocaleProvider.overrideWithValue(QLocale(QLocale::English))});
    EXPECT_EQ(container.read(appLocaleProvider).name(), "ja_JP");
    EXPECT_EQ(container.read(appLocalizationsProvider)->notifWeeklyTitle(), "週間レポートが準備できました");
}

TEST(ResolveAppLocaleFromPrefsTest, ReadsTheStoredLanguageFromTheDefaultFile) {
    const QString path = Preferences::defaultFilePath();  // test-mode folder
    // The default path is the same on every run, so a file left by an aborted run is removed
    // first. The removal at the end keeps the stored language from reaching other tests.
    QFile::remove(path);
    {
        Preferences preferences(path);
        preferences.setString(kSelectedLanguageKey, "ko");
    }
    // This function takes no arguments and needs no container: it finds the default file by
    // itself, so the test has to write to that very path.
    EXPECT_EQ(resolveAppLocaleFromPrefs().name(), "ko_KR");
    {
        Preferences preferences(path);
        preferences.setString(kSelectedLanguageKey, "");
    }
    // The empty string counts as a stored choice, which makes the result English whatever the
    // platform language is.
    EXPECT_EQ(resolveAppLocaleFromPrefs().name(), "en_US");
    QFile::remove(path);
}

}  // namespace
}  // namespace quillet
