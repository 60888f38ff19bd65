#pragma once

#include <QString>

namespace quillet {

// The kind of a scheduled reminder.
enum class NotificationType {
    budgetWarning,           // the morning budget reminder
    challengeEncouragement,  // the evening reminder
    weeklyReminder,
    monthlyReminder,
};

// The value's name, as payloads carry it ("budgetWarning").
QString notificationTypeName(NotificationType type);
// The log form: "NotificationType.budgetWarning".
QString toString(NotificationType type);

}  // namespace quillet
