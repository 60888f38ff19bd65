#include "features/stats/domain/calendar_day_index.h"

#include "features/stats/domain/zone_kept_values.h"

#include <QDateTime>

#include <utility>

namespace quillet {

namespace {

// Each day's local midnight, and the one after the last day.
struct DayStarts {
    QList<qint64> ms;
    QList<QDateTime> midnights;
};

// The day starts of a span, kept per first day, count and time zone: a save
// or a month step builds the index of the same month several times (the
// reviews, the trend, the summary), and each start is a local-time conversion.
DayStarts keptDayStarts(const QDate& first, int count) {
    thread_local ZoneKeptValues<std::pair<QDate, int>, DayStarts> kept(16);
    return kept.of({first, count}, [&] {
        DayStarts starts;
        starts.ms.reserve(count + 1);
        starts.midnights.reserve(count + 1);
        for (int i = 0; i <= count; ++i) {
            starts.midnights.append(first.addDays(i).startOfDay());
            starts.ms.append(starts.midnights.last().toMSecsSinceEpoch());
        }
        return starts;
    });
}

}  // namespace

CalendarDayIndex::CalendarDayIndex(const QDate& first, int count) {
    DayStarts starts = keptDayStarts(first, std::max(count, 0));
    _starts = std::move(starts.ms);
    _dayStarts = std::move(starts.midnights);
}

}  // namespace quillet
