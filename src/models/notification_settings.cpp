#include "models/notification_settings.h"

namespace quillet {

namespace {
int flag(bool value) { return value ? 1 : 0; }
}  // namespace

Row NotificationSettings::toMap() const {
    return Row{
        {QStringLiteral("id"), 1},
        {QStringLiteral("master_enabled"), flag(masterEnabled)},
        {QStringLiteral("budget_warning_enabled"), flag(budgetWarningEnabled)},
        {QStringLiteral("challenge_encouragement_enabled"), flag(challengeEncouragementEnabled)},
        {QStringLiteral("weekly_reminder_enabled"), flag(weeklyReminderEnabled)},
        {QStringLiteral("monthly_reminder_enabled"), flag(monthlyReminderEnabled)},
        {QStringLiteral("challenge_reminder_hour"), challengeReminderHour},
        {QStringLiteral("challenge_reminder_minute"), challengeReminderMinute},
        {QStringLiteral("weekly_reminder_hour"), weeklyReminderHour},
        {QStringLiteral("weekly_reminder_minute"), weeklyReminderMinute},
        {QStringLiteral("monthly_reminder_hour"), monthlyReminderHour},
        {QStringLiteral("monthly_reminder_minute"), monthlyReminderMinute},
        {QStringLiteral("show_no_spend_challenge"), flag(showNoSpendChallenge)},
        {QStringLiteral("gifticon_expiry_enabled"), flag(gifticonExpiryEnabled)},
        {QStringLiteral("show_scan_fab"), flag(showScanFab)},
        {QStringLiteral("show_payment_import_fab"), flag(showPaymentImportFab)},
        {QStringLiteral("has_seen_auto_expense_intro"), flag(hasSeenAutoExpenseIntro)},
        {QStringLiteral("payment_method_alert_enabled"), flag(paymentMethodAlertEnabled)},
    };
}

}  // namespace quillet
