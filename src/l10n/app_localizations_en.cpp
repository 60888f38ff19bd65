/*
 * Holds the English notification texts in one constant table and passes it to the base class,
 * which keeps a reference and joins in amounts, names and day counts when a text is asked for.
 */
#include "l10n/app_localizations_en.h"

namespace quillet {

namespace {
// Must outlive the objects built on it, so it cannot become a local of the constructor. The
// entries have to follow the field order of AppLocalizationTexts. An empty {} means nothing
// follows the value: 3 days give "Gifticon expires in D-3".
const AppLocalizationTexts kEnglish{
    .notifChannelName = QStringLiteral("Quillet Notifications"),
    .notifChannelDescription = QStringLiteral("Quillet scheduled notifications"),
    .notifMorningTitle = QStringLiteral("Check your budget for today"),
    // Ends with the sun and the emoji variation selector.
    .notifMorningBody = QStringLiteral(u"Review your budget and start your day \u2600\uFE0F"),
    .notifWeeklyTitle = QStringLiteral("Your weekly report is ready"),
    .notifWeeklyBody = QStringLiteral("Review your spending from last week 📊"),
    .notifMonthlyTitle = QStringLiteral("Time for your monthly settlement"),
    .notifMonthlyBody = QStringLiteral("Check your monthly spending report 📅"),
    .eveningRemaining = {QStringLiteral("Today's remaining budget: "), {}},
    .eveningSpent = {QStringLiteral("You spent "), QStringLiteral(" today")},
    .eveningOverBudget = {QStringLiteral("You exceeded today's budget by "), {}},
    .gifticonTitle = {QStringLiteral("Gifticon expires in D-"), {}},
    .gifticonBody = {QStringLiteral(" gifticon expires in "), QStringLiteral(" days!")},
};
}  // namespace

AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), AppLanguage::English, kEnglish) {}

}  // namespace quillet
