#include "features/stats/domain/calendar_day_index.h"

#include <QByteArray>
#include <QDateTime>

#include <vector>

namespace quillet {

namespace {

// Each day's local midnight, and the one after the last day.
struct DayStarts {
    QList<qint64> ms;
    QList<QDateTime> midnights;
};

// The day starts of a span, kept per first day, count and time zone: a save
// or a month step builds the index of the same month several times (the
// reviews, the trend, the summary), and each start is a local-time
// conversion. The zone is the process's TZ, which a test that switches
// zones sets, so a daylight-saving zone keeps its own starts.
DayStarts keptDayStarts(const QDate& first, int count) {
    struct Kept {
        QDate first;
        int count = 0;
        QByteArray zone;
        DayStarts starts;
    };
    thread_local std::vector<Kept> kept;
    const QByteArray zone = qgetenv("TZ");
    for (const Kept& entry : kept)
        if (entry.first == first && entry.count == count && entry.zone == zone) return entry.starts;
    if (kept.size() >= 16) kept.erase(kept.begin());
    DayStarts starts;
    starts.ms.reserve(count + 1);
    starts.midnights.reserve(count + 1);
    for (int i = 0; i <= count; ++i) {
        starts.midnights.append(first.addDays(i).startOfDay());
        starts.ms.append(starts.midnights.last().toMSecsSinceEpoch());
    }
    kept.push_back({first, count, zone, starts});
    return starts;
}

}  // namespace

CalendarDayIndex::CalendarDayIndex(const QDate& first, int count) {
    DayStarts starts = keptDayStarts(first, std::max(count, 0));
    _starts = std::move(starts.ms);
    _dayStarts = std::move(starts.midnights);
}

}  // namespace quillet
