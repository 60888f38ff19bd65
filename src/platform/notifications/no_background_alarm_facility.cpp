/*
 * Accepts an alarm request and returns a finished task without setting anything.
 */
#include "platform/notifications/no_background_alarm_facility.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<void> NoBackgroundAlarmFacility::setAlarm(int, std::optional<QTime>) { co_return; }

}  // namespace quillet
