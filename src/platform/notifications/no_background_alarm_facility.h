#pragma once

#include "platform/notifications/background_alarm_facility.h"

namespace quillet {

// The desktop has no background alarms: setting one completes at once and
// nothing ever fires.
class NoBackgroundAlarmFacility final : public BackgroundAlarmFacility {
public:
    QCoro::Task<void> setAlarm(int alarmId, std::optional<QTime> timeOfDay) override;
};

}  // namespace quillet
