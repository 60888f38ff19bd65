#pragma once

#include "core/database/row.h"

namespace quillet {

// The reminder settings, one row of `notification_settings` with id 1.
struct NotificationSettings {
    bool masterEnabled = true;
    bool budgetWarningEnabled = true;
    bool challengeEncouragementEnabled = true;
    bool weeklyReminderEnabled = true;
    bool monthlyReminderEnabled = true;
    int challengeReminderHour = 20;
    int challengeReminderMinute = 0;
    int weeklyReminderHour = 10;
    int weeklyReminderMinute = 0;
    int monthlyReminderHour = 10;
    int monthlyReminderMinute = 0;
    bool showNoSpendChallenge = true;
    bool gifticonExpiryEnabled = true;
    bool showScanFab = true;
    bool showPaymentImportFab = true;
    bool hasSeenAutoExpenseIntro = false;
    bool paymentMethodAlertEnabled = true;

    // The row, flags as 1 or 0, with `id` 1.
    Row toMap() const;
};

}  // namespace quillet
