#pragma once

#include <QTime>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The operating system's background alarms, which start the alarm callbacks
// by id while the application is not running. Failures are thrown from the task.
class BackgroundAlarmFacility {
public:
    virtual ~BackgroundAlarmFacility() = default;

    // Sets the alarm of that id again, replacing a set one. Only the evening
    // alarm carries its time of day; the others fire at the facility's own times.
    virtual QCoro::Task<void> setAlarm(int alarmId, std::optional<QTime> timeOfDay) = 0;
};

}  // namespace quillet
