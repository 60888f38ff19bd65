/*
 * Both functions go to local time first and then rebuild the moment: picking 9:30 for 14:05:42
 * gives 9:30:42, whatever seconds the picked time has.
 */
#include "core/utils/date_time_merge.h"

namespace quillet {

QDateTime withPickedTime(const QDateTime& moment, const QTime& picked) {
    const QDateTime local = moment.toLocalTime();
    const QTime time(picked.hour(), picked.minute(), local.time().second(), local.time().msec());
    return QDateTime(local.date(), time);
}

QDateTime withPickedDay(const QDateTime& moment, const QDate& picked) {
    const QDateTime local = moment.toLocalTime();
    return QDateTime(picked, local.time());
}

}  // namespace quillet
