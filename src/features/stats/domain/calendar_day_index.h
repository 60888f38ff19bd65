#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>

#include <algorithm>

namespace quillet {

// Which of `count` calendar days from `first` an instant falls on. The day
// starts are worked out once, by local midnight, so that placing each of
// thousands of expenses costs a search instead of a time-zone conversion,
// and a daylight-saving day is still one day.
class CalendarDayIndex {
public:
    CalendarDayIndex(const QDate& first, int count);

    // Local midnight of the day at `position` (0 to count − 1).
    const QDateTime& startOf(int position) const { return _dayStarts.at(position); }

    // The day's position, or -1 outside the days.
    int indexOf(qint64 msSinceEpoch) const {
        if (_starts.size() < 2 || msSinceEpoch < _starts.first() || msSinceEpoch >= _starts.last()) return -1;
        return int(std::upper_bound(_starts.begin(), _starts.end(), msSinceEpoch) - _starts.begin()) - 1;
    }

private:
    QList<qint64> _starts;  // one more than the days: the end of the last
    QList<QDateTime> _dayStarts;
};

}  // namespace quillet
