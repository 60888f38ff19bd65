#pragma once

#include "features/notification/domain/notification_type.h"

#include <QList>
#include <QPair>
#include <QString>

namespace quillet {

// What a scheduled notification carries, handed to the facility as its text
// form: {"type": the type's name, "data": {...}}. The data keep their order.
struct NotificationPayload {
    NotificationType type = NotificationType::budgetWarning;
    QList<QPair<QString, QString>> data;

    QString toString() const;
    bool operator==(const NotificationPayload&) const = default;
};

}  // namespace quillet
