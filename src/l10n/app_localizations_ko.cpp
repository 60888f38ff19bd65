#include "l10n/app_localizations_ko.h"

namespace quillet {

// Ends each morning body: the sun with the emoji variation selector.
static const QString kSun = QStringLiteral(u"\u2600\uFE0F");

QString AppLocalizationsKo::notifChannelName() const { return QStringLiteral("Quillet 알림"); }
QString AppLocalizationsKo::notifChannelDescription() const { return QStringLiteral("Quillet 예약 알림"); }
QString AppLocalizationsKo::notifMorningTitle() const { return QStringLiteral("오늘의 예산을 확인해보세요"); }
QString AppLocalizationsKo::notifMorningBody() const {
    return QStringLiteral("예산 현황을 확인하고 하루를 시작해보세요 ") + kSun;
}
QString AppLocalizationsKo::notifWeeklyTitle() const { return QStringLiteral("주간 리포트가 준비됐어요"); }
QString AppLocalizationsKo::notifWeeklyBody() const { return QStringLiteral("지난 주 지출을 확인해보세요 📊"); }
QString AppLocalizationsKo::notifMonthlyTitle() const { return QStringLiteral("이번 달 정산할 시간이에요"); }
QString AppLocalizationsKo::notifMonthlyBody() const { return QStringLiteral("월간 지출 리포트를 확인해보세요 📅"); }
QString AppLocalizationsKo::notifEveningTitle(const QString& remainingAmount) const {
    return QStringLiteral("오늘 남은 예산은 ") + remainingAmount + QStringLiteral("이에요");
}
QString AppLocalizationsKo::notifEveningTitleSpent(const QString& spentAmount) const {
    return QStringLiteral("오늘 ") + spentAmount + QStringLiteral(" 썼어요");
}
QString AppLocalizationsKo::notifEveningTitleOverBudget(const QString& overAmount) const {
    return QStringLiteral("오늘 예산을 ") + overAmount + QStringLiteral(" 초과했어요");
}
QString AppLocalizationsKo::gifticonExpiryNotifTitle(int days) const {
    return QStringLiteral("기프티콘 만료 D-") + QString::number(days);
}
QString AppLocalizationsKo::gifticonExpiryNotifBody(const QString& name, int days) const {
    return name + QStringLiteral(" 기프티콘이 ") + QString::number(days) + QStringLiteral("일 후 만료돼요!");
}

}  // namespace quillet
