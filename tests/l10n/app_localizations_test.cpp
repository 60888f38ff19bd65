/*
 * Checks the app's localized texts and the rules that choose a language. One test compares each
 * listed text in Korean, Japanese and English; others look up localizations by locale, including
 * an unsupported one, and check the order of the supported locales. The last test installs a
 * locale as the process-wide default and reads texts through the calls that take no locale, so it
 * must put the earlier default back.
 */
#include "l10n/app_localizations.h"

#include "base/error.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Written as code points because the second one, a variation selector asking for the emoji form,
// is invisible in an editor. Without it the morning texts would not compare equal.
const QString kSun = QStringLiteral(u"\u2600\uFE0F");

// Looks the texts up by language alone. An unsupported language throws from the lookup, so callers
// pass one of the three.
std::shared_ptr<const AppLocalizations> in(QLocale::Language language) {
    return lookupAppLocalizations(QLocale(language));
}

TEST(AppLocalizationsTest, EveryTextInTheThreeLanguages) {
    // A std::function holds both kinds of entry: a pointer to a member that needs no arguments,
    // and a lambda that supplies sample arguments. The amounts are passed as finished text, so
    // "3,000원" appears unchanged in the English sentence too.
    struct Row {
        QString member;
        std::function<QString(const AppLocalizations&)> text;
        QString ko, ja, en;
    };
    const Row rows[] = {
        {"notifChannelName", &AppLocalizations::notifChannelName, "Quillet 알림", "Quillet通知", "Quillet Notifications"},
        {"notifChannelDescription", &AppLocalizations::notifChannelDescription, "Quillet 예약 알림",
         "Quilletのスケジュール通知", "Quillet scheduled notifications"},
        {"notifMorningTitle", &AppLocalizations::notifMorningTitle, "오늘의 예산을 확인해보세요",
         "今日の予算を確認しましょう", "Check your budget for today"},
        {"notifMorningBody", &AppLocalizations::notifMorningBody, "예산 현황을 확인하고 하루를 시작해보세요 " + kSun,
         "予算を確認して一日を始めましょう " + kSun, "Review your budget and start your day " + kSun},
        {"notifWeeklyTitle", &AppLocalizations::notifWeeklyTitle, "주간 리포트가 준비됐어요",
         "週間レポートが準備できました", "Your weekly report is ready"},
        {"notifWeeklyBody", &AppLocalizations::notifWeeklyBody, "지난 주 지출을 확인해보세요 📊",
         "先週の支出を確認しましょう 📊", "Review your spending from last week 📊"},
        {"notifMonthlyTitle", &AppLocalizations::notifMonthlyTitle, "이번 달 정산할 시간이에요", "今月の精算の時間です",
         "Time for your monthly settlement"},
        {"notifMonthlyBody", &AppLocalizations::notifMonthlyBody, "월간 지출 리포트를 확인해보세요 📅",
         "月間支出レポートを確認しましょう 📅", "Check your monthly spending report 📅"},
        {"notifEveningTitle", [](const AppLocalizations& l) { return l.notifEveningTitle("3,000원"); },
         "오늘 남은 예산은 3,000원이에요", "今日の残り予算は3,000원です", "Today's remaining budget: 3,000원"},
        {"notifEveningTitleSpent", [](const AppLocalizations& l) { return l.notifEveningTitleSpent("$12"); },
         "오늘 $12 썼어요", "今日は$12使いました", "You spent $12 today"},
        {"notifEveningTitleOverBudget", [](const AppLocalizations& l) { return l.notifEveningTitleOverBudget("500円"); },
         "오늘 예산을 500円 초과했어요", "今日の予算を500円超過しました", "You exceeded today's budget by 500円"},
        {"gifticonExpiryNotifTitle", [](const AppLocalizations& l) { return l.gifticonExpiryNotifTitle(3); },
         "기프티콘 만료 D-3", "ギフティコン期限 D-3", "Gifticon expires in D-3"},
        {"gifticonExpiryNotifBody", [](const AppLocalizations& l) { return l.gifticonExpiryNotifBody("Coffee", 3); },
         "Coffee 기프티콘이 3일 후 만료돼요!", "Coffeeギフティコンが3日後に期限切れです！",
         "Coffee gifticon expires in 3 days!"},
        {"gifticonExpiryNotifTitle(12)", [](const AppLocalizations& l) { return l.gifticonExpiryNotifTitle(12); },
         "기프티콘 만료 D-12", "ギフティコン期限 D-12", "Gifticon expires in D-12"},
    };
    const auto ko = in(QLocale::Korean);
    const auto ja = in(QLocale::Japanese);
    const auto en = in(QLocale::English);
    for (const Row& row : rows) {
        // Names the row in a failure message, since the three comparisons below look the same for
        // each row.
        SCOPED_TRACE(row.member.toStdString());
        EXPECT_EQ(row.text(*ko), row.ko);
        EXPECT_EQ(row.text(*ja), row.ja);
        EXPECT_EQ(row.text(*en), row.en);
    }
}

TEST(AppLocalizationsTest, LookupByLanguageAndTheUnsupportedError) {
    // Only the language part decides: "ko_US" still gives Korean, and localeName() is the bare
    // language code without a territory.
    const std::tuple<QLocale, QString, AppLanguage> cases[] = {
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "ko", AppLanguage::Korean},
        {QLocale(QLocale::Japanese, QLocale::Japan), "ja", AppLanguage::Japanese},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "en", AppLanguage::English},
        {QLocale("ko_US"), "ko", AppLanguage::Korean},
    };
    for (const auto& [locale, name, language] : cases) {
        const auto localizations = lookupAppLocalizations(locale);
        EXPECT_EQ(localizations->localeName(), name);
        EXPECT_EQ(localizations->language(), language);
        EXPECT_TRUE(AppLocalizations::isSupported(locale));
    }

    // The same unsupported locale is put through three calls: this one reports false, the fallback
    // lookup returns Korean, and the plain lookup throws.
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale("iw")));
    // Texts made outside any screen fall back to Korean instead.
    EXPECT_EQ(lookupAppLocalizationsOrKorean(QLocale("iw"))->language(), AppLanguage::Korean);
    // The fallback must not replace a language that is supported.
    EXPECT_EQ(lookupAppLocalizationsOrKorean(QLocale(QLocale::Japanese))->language(), AppLanguage::Japanese);
    try {
        lookupAppLocalizations(QLocale("iw"));  // the withdrawn code becomes "he"
        // Reached only when nothing was thrown. FAIL returns from the test, so it does not end up
        // in the catch block.
        FAIL() << "expected an error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(),
                  "AppLocalizations.delegate failed to load unsupported locale \"he\". This is likely an issue with the "
                  "localizations generation tool. Please file an issue on GitHub with a reproducible sample app and "
                  "the gen-l10n configuration that was used.");
    }
}

TEST(AppLocalizationsTest, SupportedLocalesInOrder) {
    QStringList languages;
    // Keeps the order of the list, so the comparison below fails on a reordering as well as on a
    // missing language.
    for (const QLocale& locale : supportedAppLocales()) languages << QLocale::languageToCode(locale.language());
    EXPECT_EQ(languages, (QStringList{"en", "ja", "ko"}));
}

TEST(AppLocalizationsTest, InstalledLocaleDrivesOfAndTheScreenLiterals) {
    // A default-constructed QLocale is the current default, which the loop replaces. It is saved
    // here and installed again at the end; the checks in between are non-fatal, so a failed one
    // does not skip that step.
    const QLocale previous;
    const Texts3 save{"저장", "保存", "Save"};
    const std::tuple<QLocale, QString, QString> cases[] = {
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "ko", "저장"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "ja", "保存"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en", "Save"},
    };
    for (const auto& [locale, name, literal] : cases) {
        installAppLocale(locale);
        // From here on no locale is passed: of(), pick() and tr3() must each follow the installed
        // one. The literals go in the order Korean, Japanese, English.
        EXPECT_EQ(AppLocalizations::of().localeName(), name);
        EXPECT_EQ(AppLocalizations::of().pick(save), literal);
        EXPECT_EQ(tr3("저장", "保存", "Save"), literal);
        // Qt's own default keeps the territory, as in "en_US", while localeName() gives just "en".
        EXPECT_EQ(QLocale().name(), locale.name());
    }
    installAppLocale(previous);
}

}  // namespace
}  // namespace quillet
