/*
 * Rolls out-of-range date and time fields over into a valid local date and time.
 */
#include "core/time/calendar.h"

#include "core/time/floor_division.h"

namespace quillet::calendar {

QDate normalizedDate(int year, int month, int day) {
    const int monthIndex = month - 1;
    // Floor division keeps months below 1 right: month 0 has index -1, which gives a shift of -1
    // and December of the year before.
    const int yearShift = int(floorDiv(monthIndex, 12));
    const int normalizedMonth = monthIndex - yearShift * 12 + 1;
    return QDate(year + yearShift, normalizedMonth, 1).addDays(day - 1);
}

QDateTime localDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const qint64 totalMs =
        ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    const qint64 dayMs = 86400000;
    qint64 extraDays = totalMs / dayMs;
    qint64 msOfDay = totalMs % dayMs;
    // Division truncates toward zero, so a negative rest borrows a day: minute -1 becomes 23:59 of
    // the day before.
    if (msOfDay < 0) {
        msOfDay += dayMs;
        --extraDays;
    }
    const QDate date = normalizedDate(year, month, day).addDays(extraDays);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msOfDay)), Qt::LocalTime);
}

}  // namespace quillet::calendar
