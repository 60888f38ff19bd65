/*
 * Holds the Japanese notification texts in one constant table that the base class refers to,
 * without copying, whenever it builds a text.
 */
#include "l10n/app_localizations_ja.h"

namespace quillet {

namespace {
// Has to live as long as the objects that refer to it, and to keep the field order of
// AppLocalizationTexts. The halves carry no spaces, so a value joins directly: 3 days in
// gifticonBody give "ギフティコンが3日後に期限切れです！", straight after the name.
const AppLocalizationTexts kJapanese{
    .notifChannelName = QStringLiteral("Quillet通知"),
    .notifChannelDescription = QStringLiteral("Quilletのスケジュール通知"),
    .notifMorningTitle = QStringLiteral("今日の予算を確認しましょう"),
    // Ends with the sun and the emoji variation selector.
    .notifMorningBody = QStringLiteral(u"予算を確認して一日を始めましょう \u2600\uFE0F"),
    .notifWeeklyTitle = QStringLiteral("週間レポートが準備できました"),
    .notifWeeklyBody = QStringLiteral("先週の支出を確認しましょう 📊"),
    .notifMonthlyTitle = QStringLiteral("今月の精算の時間です"),
    .notifMonthlyBody = QStringLiteral("月間支出レポートを確認しましょう 📅"),
    .eveningRemaining = {QStringLiteral("今日の残り予算は"), QStringLiteral("です")},
    .eveningSpent = {QStringLiteral("今日は"), QStringLiteral("使いました")},
    .eveningOverBudget = {QStringLiteral("今日の予算を"), QStringLiteral("超過しました")},
    .gifticonTitle = {QStringLiteral("ギフティコン期限 D-"), {}},
    .gifticonBody = {QStringLiteral("ギフティコンが"), QStringLiteral("日後に期限切れです！")},
};
}  // namespace

AppLocalizationsJa::AppLocalizationsJa() : AppLocalizations(QStringLiteral("ja"), AppLanguage::Japanese, kJapanese) {}

}  // namespace quillet
