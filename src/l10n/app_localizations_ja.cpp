#include "l10n/app_localizations_ja.h"

namespace quillet {

// Ends each morning body: the sun with the emoji variation selector.
static const QString kSun = QStringLiteral(u"\u2600\uFE0F");

QString AppLocalizationsJa::notifChannelName() const { return QStringLiteral("Quillet通知"); }
QString AppLocalizationsJa::notifChannelDescription() const { return QStringLiteral("Quilletのスケジュール通知"); }
QString AppLocalizationsJa::notifMorningTitle() const { return QStringLiteral("今日の予算を確認しましょう"); }
QString AppLocalizationsJa::notifMorningBody() const {
    return QStringLiteral("予算を確認して一日を始めましょう ") + kSun;
}
QString AppLocalizationsJa::notifWeeklyTitle() const { return QStringLiteral("週間レポートが準備できました"); }
QString AppLocalizationsJa::notifWeeklyBody() const { return QStringLiteral("先週の支出を確認しましょう 📊"); }
QString AppLocalizationsJa::notifMonthlyTitle() const { return QStringLiteral("今月の精算の時間です"); }
QString AppLocalizationsJa::notifMonthlyBody() const { return QStringLiteral("月間支出レポートを確認しましょう 📅"); }
QString AppLocalizationsJa::notifEveningTitle(const QString& remainingAmount) const {
    return QStringLiteral("今日の残り予算は") + remainingAmount + QStringLiteral("です");
}
QString AppLocalizationsJa::notifEveningTitleSpent(const QString& spentAmount) const {
    return QStringLiteral("今日は") + spentAmount + QStringLiteral("使いました");
}
QString AppLocalizationsJa::notifEveningTitleOverBudget(const QString& overAmount) const {
    return QStringLiteral("今日の予算を") + overAmount + QStringLiteral("超過しました");
}
QString AppLocalizationsJa::gifticonExpiryNotifTitle(int days) const {
    return QStringLiteral("ギフティコン期限 D-") + QString::number(days);
}
QString AppLocalizationsJa::gifticonExpiryNotifBody(const QString& name, int days) const {
    return name + QStringLiteral("ギフティコンが") + QString::number(days) + QStringLiteral("日後に期限切れです！");
}

}  // namespace quillet
