/*
 * Words the evening reminder and keeps its daily schedule in line with the stored switches. The
 * static builders turn a summary into a title and a body from their arguments alone, so they can
 * be used without an instance. The schedule is set before the day's amounts are known and
 * therefore uses the two lines that contain none.
 */
#include "features/notification/domain/challenge_encouragement_service.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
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

// The notification service is kept by reference and must outlive this object, while the settings
// source is shared.
ChallengeEncouragementService::ChallengeEncouragementService(NotificationService& notifications,
                                                             std::shared_ptr<NotificationSettingsDataSource> settings,
                                                             QLocale locale)
    : _notifications(notifications), _settings(std::move(settings)), _locale(std::move(locale)) {}

std::shared_ptr<const AppLocalizations> ChallengeEncouragementService::_lookupL10n(const QLocale& locale) {
    return lookupAppLocalizationsOrKorean(locale);
}

QString ChallengeEncouragementService::_formatAmount(qint64 amount, const CurrencyConfig& currency) {
    // The formatter wants a held configuration; each currency is one stateless constant.
    return CurrencyFormatter(CurrencyConfig::fromCode(currency.code())).formatSigned(amount);
}

QString ChallengeEncouragementService::buildBudgetTitle(qint64 remaining, const CurrencyConfig& currency,
                                                        const QLocale& locale) {
    const std::shared_ptr<const AppLocalizations> texts = _lookupL10n(locale);
    // The title already says that today went over, so the sign is dropped: -3000 is shown as 3,000
    // over. Exactly 0 takes the ordinary title.
    if (remaining < 0) return texts->notifEveningTitleOverBudget(_formatAmount(-remaining, currency));
    return texts->notifEveningTitle(_formatAmount(remaining, currency));
}

QString ChallengeEncouragementService::buildEveningTitle(const EveningSummary& summary, const CurrencyConfig& currency,
                                                         const QLocale& locale) {
    if (const auto* budget = std::get_if<EveningRemainingBudget>(&summary))
        return buildBudgetTitle(budget->remaining, currency, locale);
    // Not a budget figure, so it has to be today's spending; std::get throws if the summary holds
    // anything else.
    const qint64 spent = std::get<EveningTodaySpent>(summary).todaySpent;
    const std::shared_ptr<const AppLocalizations> texts = _lookupL10n(locale);
    if (spent < 1)
        return texts->pick({QStringLiteral("오늘 지출 기록이 없어요"), QStringLiteral("今日はまだ支出の記録がありません"),
                            QStringLiteral("No spending recorded today")});
    return texts->notifEveningTitleSpent(_formatAmount(spent, currency));
}

QString ChallengeEncouragementService::buildEveningBody(const EveningSummary& summary, const AppLocalizations& texts) {
    const auto* spent = std::get_if<EveningTodaySpent>(&summary);
    // A budget summary leaves `spent` null and gets the wrap-up, even with 0 remaining. Today's
    // spending of 0 gets the nudge, and 500 gets the wrap-up.
    return spent && spent->todaySpent < 1 ? eveningMissedExpenseText(texts) : eveningWrapUpText(texts);
}

QString ChallengeEncouragementService::eveningMissedExpenseText(const AppLocalizations& texts) {
    // The texts stand in the order Korean, Japanese, English, the same in each call to pick.
    return texts.pick({QStringLiteral("빠뜨린 지출이 없는지 확인해 보세요"), QStringLiteral("記録し忘れた支出がないか確認しましょう"),
                       QStringLiteral("Check whether you missed any expense")});
}

QString ChallengeEncouragementService::eveningWrapUpText(const AppLocalizations& texts) {
    return texts.pick({QStringLiteral("지출 기록을 정리하고 내일을 준비해보세요 ✨"), QStringLiteral("支出を整理して明日に備えましょう ✨"),
                       QStringLiteral("Wrap up your spending and prepare for tomorrow ✨")});
}

QCoro::Task<void> ChallengeEncouragementService::scheduleDailyEncouragement() {
    const NotificationSettings settings = co_await _settings->getSettings();
    // Either switch being off cancels the reminder instead of just returning, as one scheduled
    // earlier would otherwise remain.
    if (!settings.masterEnabled || !settings.challengeEncouragementEnabled) {
        co_await cancelDailyEncouragement();
        co_return;
    }
    const std::shared_ptr<const AppLocalizations> texts = _lookupL10n(_locale);
    // The nudge serves as the title and the wrap-up as the body. Both are fixed in this object's
    // locale when scheduled, so another language or time needs a new call.
    co_await _notifications.scheduleDailyNotification(
        eveningReminderPayload(),
        QTime(settings.challengeReminderHour, settings.challengeReminderMinute), eveningMissedExpenseText(*texts),
        eveningWrapUpText(*texts));
}

QCoro::Task<void> ChallengeEncouragementService::cancelDailyEncouragement() {
    co_await _notifications.cancelNotification(NotificationIds::kEveningReminder);
}

}  // namespace quillet
