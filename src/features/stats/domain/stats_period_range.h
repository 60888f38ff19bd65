#pragma once

#include "features/stats/domain/stats_date_range.h"
#include "features/stats/domain/stats_period_mode.h"

#include <QDateTime>

namespace quillet {

// A resolved statistics period. Only StatsPeriodService builds one, so its
// bounds always follow the same day conventions.
class StatsPeriodRange {
public:
    StatsPeriodMode mode() const { return _mode; }
    // Local midnight of the first day.
    const QDateTime& start() const { return _start; }
    // 23:59:59.999 of the nominal period's last day.
    const QDateTime& end() const { return _end; }
    // `end` cut to the end of today, never before the end of the first day.
    const QDateTime& effectiveEnd() const { return _effectiveEnd; }

    // What the statistics reads cover: start to effectiveEnd.
    StatsDateRange queryRange() const { return {_start, _effectiveEnd}; }
    // Calendar days from the first day to effectiveEnd's day, at least 1;
    // counted by date, so a daylight-saving month keeps all its days.
    int elapsedDays() const;

    bool operator==(const StatsPeriodRange&) const = default;

private:
    friend class StatsPeriodService;
    StatsPeriodRange(StatsPeriodMode mode, QDateTime start, QDateTime end, QDateTime effectiveEnd)
        : _mode(mode), _start(std::move(start)), _end(std::move(end)), _effectiveEnd(std::move(effectiveEnd)) {}

    StatsPeriodMode _mode;
    QDateTime _start;
    QDateTime _end;
    QDateTime _effectiveEnd;
};

}  // namespace quillet
