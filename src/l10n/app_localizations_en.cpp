#include "l10n/app_localizations_en.h"

namespace quillet {

// Ends each morning body: the sun with the emoji variation selector.
static const QString kSun = QStringLiteral(u"\u2600\uFE0F");

QString AppLocalizationsEn::notifChannelName() const { return QStringLiteral("Quillet Notifications"); }
QString AppLocalizationsEn::notifChannelDescription() const { return QStringLiteral("Quillet scheduled notifications"); }
QString AppLocalizationsEn::notifMorningTitle() const { return QStringLiteral("Check your budget for today"); }
QString AppLocalizationsEn::notifMorningBody() const {
    return QStringLiteral("Review your budget and start your day ") + kSun;
}
QString AppLocalizationsEn::notifWeeklyTitle() const { return QStringLiteral("Your weekly report is ready"); }
QString AppLocalizationsEn::notifWeeklyBody() const { return QStringLiteral("Review your spending from last week 📊"); }
QString AppLocalizationsEn::notifMonthlyTitle() const { return QStringLiteral("Time for your monthly settlement"); }
QString AppLocalizationsEn::notifMonthlyBody() const { return QStringLiteral("Check your monthly spending report 📅"); }
QString AppLocalizationsEn::notifEveningTitle(const QString& remainingAmount) const {
    return QStringLiteral("Today's remaining budget: ") + remainingAmount;
}
QString AppLocalizationsEn::notifEveningTitleSpent(const QString& spentAmount) const {
    return QStringLiteral("You spent ") + spentAmount + QStringLiteral(" today");
}
QString AppLocalizationsEn::notifEveningTitleOverBudget(const QString& overAmount) const {
    return QStringLiteral("You exceeded today's budget by ") + overAmount;
}
QString AppLocalizationsEn::gifticonExpiryNotifTitle(int days) const {
    return QStringLiteral("Gifticon expires in D-") + QString::number(days);
}
QString AppLocalizationsEn::gifticonExpiryNotifBody(const QString& name, int days) const {
    return name + QStringLiteral(" gifticon expires in ") + QString::number(days) + QStringLiteral(" days!");
}

}  // namespace quillet
