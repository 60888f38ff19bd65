/*
 * Converts notification settings between the struct and a database row, and copies them with some
 * switches changed. fromMap() reads each column through storedWholeNumber(), and the helper chosen
 * for a column decides what a missing value means: off for onlyOneIsOn(), on for onlyZeroIsOff(),
 * a given number for wholeNumberOr(). toMap() writes the same columns plus a fixed id that
 * fromMap() does not read.
 */
#include "models/notification_settings.h"

#include "models/row_values.h"

namespace quillet {

namespace {

// The stored value when it is a whole number; none when missing or NULL.
std::optional<qint64> storedWholeNumber(const Row& row, const char* column) {
    const QString name = QString::fromLatin1(column);
    const QVariant value = row.value(name);
    // Has to come before the type check, so that a missing column or a NULL reaches the helpers as
    // none and is not reported as a wrong type.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    // A value of another type goes to typeError() with its column name, instead of passing for a
    // missing one.
    if (!RowValues::isInteger(value)) RowValues::typeError(name, "a whole number");
    return value.toLongLong();
}

// "true only when 1": the notification switches and the intro flag.
bool onlyOneIsOn(const Row& row, const char* column) { return storedWholeNumber(row, column) == 1; }

// "false only when 0": the carried flags, on when missing.
bool onlyZeroIsOff(const Row& row, const char* column) {
    const std::optional<qint64> value = storedWholeNumber(row, column);
    // A stored 2 is on here but off in onlyOneIsOn(); 0 is off and 1 is on in both. Swapping the
    // two helpers therefore changes what missing and unusual values mean.
    return !value || *value != 0;
}

int wholeNumberOr(const Row& row, const char* column, int fallback) {
    const std::optional<qint64> value = storedWholeNumber(row, column);
    // A stored 0 counts as a value, so a reminder hour of midnight stays 0 and does not become the
    // fallback of 20. No range is applied to the number here.
    return value ? int(*value) : fallback;
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

Row NotificationSettings::toMap() const {
    using RowValues::flagValue;
    // The id is the constant 1, so settings written from any instance carry the same row id.
    return Row{
        {QStringLiteral("id"), 1},
        {QStringLiteral("master_enabled"), flagValue(masterEnabled)},
        {QStringLiteral("budget_warning_enabled"), flagValue(budgetWarningEnabled)},
        {QStringLiteral("challenge_encouragement_enabled"), flagValue(challengeEncouragementEnabled)},
        {QStringLiteral("weekly_reminder_enabled"), flagValue(weeklyReminderEnabled)},
        {QStringLiteral("monthly_reminder_enabled"), flagValue(monthlyReminderEnabled)},
        {QStringLiteral("gifticon_expiry_enabled"), flagValue(gifticonExpiryEnabled)},
        {QStringLiteral("payment_method_alert_enabled"), flagValue(paymentMethodAlertEnabled)},
        {QStringLiteral("challenge_reminder_hour"), challengeReminderHour},
        {QStringLiteral("challenge_reminder_minute"), challengeReminderMinute},
        {QStringLiteral("weekly_reminder_hour"), weeklyReminderHour},
        {QStringLiteral("weekly_reminder_minute"), weeklyReminderMinute},
        {QStringLiteral("monthly_reminder_hour"), monthlyReminderHour},
        {QStringLiteral("monthly_reminder_minute"), monthlyReminderMinute},
        {QStringLiteral("show_no_spend_challenge"), flagValue(showNoSpendChallenge)},
        {QStringLiteral("show_scan_fab"), flagValue(showScanFab)},
        {QStringLiteral("show_payment_import_fab"), flagValue(showPaymentImportFab)},
        {QStringLiteral("has_seen_auto_expense_intro"), flagValue(hasSeenAutoExpenseIntro)},
    };
}

NotificationSettings NotificationSettings::fromMap(const Row& row) {
    // Every column read here sets its field, even when the row lacks it. An empty row gives the
    // first five switches and the intro flag off, the other switches on, and reminders at 20:00,
    // 10:00 and 10:00.
    NotificationSettings settings;
    settings.masterEnabled = onlyOneIsOn(row, "master_enabled");
    settings.budgetWarningEnabled = onlyOneIsOn(row, "budget_warning_enabled");
    settings.challengeEncouragementEnabled = onlyOneIsOn(row, "challenge_encouragement_enabled");
    settings.weeklyReminderEnabled = onlyOneIsOn(row, "weekly_reminder_enabled");
    settings.monthlyReminderEnabled = onlyOneIsOn(row, "monthly_reminder_enabled");
    // Unlike the five switches above, these two are on when their column is missing, so a row
    // without them leaves both alerts enabled.
    settings.gifticonExpiryEnabled = onlyZeroIsOff(row, "gifticon_expiry_enabled");
    settings.paymentMethodAlertEnabled = onlyZeroIsOff(row, "payment_method_alert_enabled");
    settings.challengeReminderHour = wholeNumberOr(row, "challenge_reminder_hour", 20);
    settings.challengeReminderMinute = wholeNumberOr(row, "challenge_reminder_minute", 0);
    settings.weeklyReminderHour = wholeNumberOr(row, "weekly_reminder_hour", 10);
    settings.weeklyReminderMinute = wholeNumberOr(row, "weekly_reminder_minute", 0);
    settings.monthlyReminderHour = wholeNumberOr(row, "monthly_reminder_hour", 10);
    settings.monthlyReminderMinute = wholeNumberOr(row, "monthly_reminder_minute", 0);
    settings.showNoSpendChallenge = onlyZeroIsOff(row, "show_no_spend_challenge");
    settings.showScanFab = onlyZeroIsOff(row, "show_scan_fab");
    settings.showPaymentImportFab = onlyZeroIsOff(row, "show_payment_import_fab");
    // Off when missing, so a row without this column counts as the intro not having been seen.
    settings.hasSeenAutoExpenseIntro = onlyOneIsOn(row, "has_seen_auto_expense_intro");
    return settings;
}

NotificationSettings NotificationSettings::copyWith(const Switches& switches) const {
    // Starting from a full copy carries over what Switches is not asked for below: the reminder
    // times, the two alert flags, the show flags and the intro flag.
    NotificationSettings copy = *this;
    // An unset switch keeps the current value, while one set to false turns it off: with the
    // master on, unset leaves it on and false gives off. The switches are independent, so turning
    // the master off leaves the other four as they were.
    copy.masterEnabled = switches.masterEnabled.value_or(masterEnabled);
    copy.budgetWarningEnabled = switches.budgetWarningEnabled.value_or(budgetWarningEnabled);
    copy.challengeEncouragementEnabled = switches.challengeEncouragementEnabled.value_or(challengeEncouragementEnabled);
    copy.weeklyReminderEnabled = switches.weeklyReminderEnabled.value_or(weeklyReminderEnabled);
    copy.monthlyReminderEnabled = switches.monthlyReminderEnabled.value_or(monthlyReminderEnabled);
    return copy;
}

QString NotificationSettings::toString() const {
    // The reminder hours and minutes are not printed, so two settings that differ only in their
    // times give the same text.
    return QStringLiteral("NotificationSettings(master: ") + boolText(masterEnabled) +
           QStringLiteral(", budget: ") + boolText(budgetWarningEnabled) +
           QStringLiteral(", challenge: ") + boolText(challengeEncouragementEnabled) +
           QStringLiteral(", weekly: ") + boolText(weeklyReminderEnabled) +
           QStringLiteral(", monthly: ") + boolText(monthlyReminderEnabled) +
           QStringLiteral(", showChallenge: ") + boolText(showNoSpendChallenge) +
           QStringLiteral(", showScanFab: ") + boolText(showScanFab) +
           QStringLiteral(", showPaymentImportFab: ") + boolText(showPaymentImportFab) +
           QStringLiteral(", hasSeenAutoExpenseIntro: ") + boolText(hasSeenAutoExpenseIntro) +
           QStringLiteral(", gifticonExpiry: ") + boolText(gifticonExpiryEnabled) +
           QStringLiteral(", paymentMethodAlert: ") + boolText(paymentMethodAlertEnabled) + QLatin1Char(')');
}

}  // namespace quillet
