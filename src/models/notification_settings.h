#pragma once

#include "core/database/row.h"

#include <QString>

#include <optional>

namespace quillet {

// The reminder settings, one row of `notification_settings` with id 1. The
// six flags after the reminder times are not changed by the desktop: they are
// read and written back as they are, for the other editions sharing the row.
struct NotificationSettings {
    bool masterEnabled = true;
    bool budgetWarningEnabled = true;
    bool challengeEncouragementEnabled = true;
    bool weeklyReminderEnabled = true;
    bool monthlyReminderEnabled = true;
    bool gifticonExpiryEnabled = true;
    bool paymentMethodAlertEnabled = true;
    int challengeReminderHour = 20;
    int challengeReminderMinute = 0;
    int weeklyReminderHour = 10;
    int weeklyReminderMinute = 0;
    int monthlyReminderHour = 10;
    int monthlyReminderMinute = 0;
    bool showNoSpendChallenge = true;
    bool showScanFab = true;
    bool showPaymentImportFab = true;
    bool hasSeenAutoExpenseIntro = false;

    // The five switches a caller may change; one left empty keeps its value.
    struct Switches {
        std::optional<bool> masterEnabled;
        std::optional<bool> budgetWarningEnabled;
        std::optional<bool> challengeEncouragementEnabled;
        std::optional<bool> weeklyReminderEnabled;
        std::optional<bool> monthlyReminderEnabled;
    };

    // The whole row: "id" 1, then every column in member order, flags as 1 or 0.
    Row toMap() const;
    // A missing or NULL value reads as off for the five switches and the
    // intro flag but as on for the other flags; any value that is not a whole
    // number throws RecordFormatError.
    static NotificationSettings fromMap(const Row& row);
    NotificationSettings copyWith(const Switches& switches) const;
    // The log form: the switches and flags, not the times.
    QString toString() const;

    bool operator==(const NotificationSettings&) const = default;
};

}  // namespace quillet
