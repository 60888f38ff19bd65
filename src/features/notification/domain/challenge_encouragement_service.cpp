#include "features/notification/domain/challenge_encouragement_service.h"

#include "features/notification/domain/notification_service.h"
#include "features/notification/domain/notification_settings_data_source.h"
#include "l10n/app_localizations.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Built outside the coroutines: GCC cannot take string literals into a
// braced initialiser inside one.
NotificationPayload eveningReminderPayload() {
    return NotificationPayload{NotificationType::challengeEncouragement,
                               {{QStringLiteral("source"), QStringLiteral("daily_evening")}}};
}

}  // namespace

ChallengeEncouragementService::ChallengeEncouragementService(NotificationService& notifications,
                                                             std::shared_ptr<NotificationSettingsDataSource> settings,
                                                             QLocale locale)
    : _notifications(notifications), _settings(std::move(settings)), _locale(std::move(locale)) {}

std::shared_ptr<const AppLocalizations> ChallengeEncouragementService::l10n() const {
    return lookupAppLocalizationsOrKorean(_locale);
}

QString ChallengeEncouragementService::eveningMissedExpenseText(const AppLocalizations& texts) {
    return texts.pick({QStringLiteral("빠뜨린 지출이 없는지 확인해 보세요"), QStringLiteral("記録し忘れた支出がないか確認しましょう"),
                       QStringLiteral("Check whether you missed any expense")});
}

QString ChallengeEncouragementService::eveningWrapUpText(const AppLocalizations& texts) {
    return texts.pick({QStringLiteral("지출 기록을 정리하고 내일을 준비해보세요 ✨"), QStringLiteral("支出を整理して明日に備えましょう ✨"),
                       QStringLiteral("Wrap up your spending and prepare for tomorrow ✨")});
}

QCoro::Task<void> ChallengeEncouragementService::scheduleDailyEncouragement() {
    const NotificationSettings settings = co_await _settings->getSettings();
    if (!settings.masterEnabled || !settings.challengeEncouragementEnabled) {
        co_await cancelDailyEncouragement();
        co_return;
    }
    const std::shared_ptr<const AppLocalizations> texts = l10n();
    co_await _notifications.scheduleDailyNotification(
        eveningReminderPayload(),
        QTime(settings.challengeReminderHour, settings.challengeReminderMinute), eveningMissedExpenseText(*texts),
        eveningWrapUpText(*texts));
}

QCoro::Task<void> ChallengeEncouragementService::cancelDailyEncouragement() {
    co_await _notifications.cancelNotification(NotificationIds::kEveningReminder);
}

}  // namespace quillet
