/*
 * Holds the Korean notification texts in one constant table that the base class refers to, without
 * copying, whenever it builds a text.
 */
#include "l10n/app_localizations_ko.h"

namespace quillet {

namespace {
// Has to live as long as the objects that refer to it, and to keep the field order of
// AppLocalizationTexts. Spaces around a value belong to the halves: eveningSpent with "5,000원"
// gives "오늘 5,000원 썼어요", so trimming a half would run the words together.
const AppLocalizationTexts kKorean{
    .notifChannelName = QStringLiteral("Quillet 알림"),
    .notifChannelDescription = QStringLiteral("Quillet 예약 알림"),
    .notifMorningTitle = QStringLiteral("오늘의 예산을 확인해보세요"),
    // Ends with the sun and the emoji variation selector.
    .notifMorningBody = QStringLiteral(u"예산 현황을 확인하고 하루를 시작해보세요 \u2600\uFE0F"),
    .notifWeeklyTitle = QStringLiteral("주간 리포트가 준비됐어요"),
    .notifWeeklyBody = QStringLiteral("지난 주 지출을 확인해보세요 📊"),
    .notifMonthlyTitle = QStringLiteral("이번 달 정산할 시간이에요"),
    .notifMonthlyBody = QStringLiteral("월간 지출 리포트를 확인해보세요 📅"),
    .eveningRemaining = {QStringLiteral("오늘 남은 예산은 "), QStringLiteral("이에요")},
    .eveningSpent = {QStringLiteral("오늘 "), QStringLiteral(" 썼어요")},
    .eveningOverBudget = {QStringLiteral("오늘 예산을 "), QStringLiteral(" 초과했어요")},
    .gifticonTitle = {QStringLiteral("기프티콘 만료 D-"), {}},
    .gifticonBody = {QStringLiteral(" 기프티콘이 "), QStringLiteral("일 후 만료돼요!")},
};
}  // namespace

AppLocalizationsKo::AppLocalizationsKo() : AppLocalizations(QStringLiteral("ko"), AppLanguage::Korean, kKorean) {}

}  // namespace quillet
