/*
 * Renders a payload as JSON text, copying the data pairs into one object, so a repeated key keeps
 * its last value.
 */
#include "features/notification/domain/notification_payload.h"

#include "base/json.h"

namespace quillet {

QString NotificationPayload::toString() const {
    Json entries = Json::object();
    for (const auto& [key, value] : data) entries[toStd(key)] = value;
    const Json payload{{"type", notificationTypeName(type)}, {"data", entries}};
    return QString::fromUtf8(dumpJson(payload));
}

}  // namespace quillet
