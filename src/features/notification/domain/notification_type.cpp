/*
 * Maps each reminder kind to its enumerator's name, the form payloads carry, and puts a prefix
 * before that name for the log form.
 */
#include "features/notification/domain/notification_type.h"

namespace quillet {

QString notificationTypeName(NotificationType type) {
    switch (type) {
    case NotificationType::budgetWarning: return QStringLiteral("budgetWarning");
    case NotificationType::challengeEncouragement: return QStringLiteral("challengeEncouragement");
    case NotificationType::weeklyReminder: return QStringLiteral("weeklyReminder");
    case NotificationType::monthlyReminder: return QStringLiteral("monthlyReminder");
    }
    // Reached only by a value outside the enumerators; its name is empty.
    return {};
}

QString toString(NotificationType type) { return QStringLiteral("NotificationType.") + notificationTypeName(type); }

}  // namespace quillet
