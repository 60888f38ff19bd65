#pragma once

#include "features/stats/domain/monthly_trend_entity.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <array>

namespace quillet {

class CurrencyFormatter;

// The figures the monthly charts draw, apart from any widget.

// One point per day, x its position from 0; y the day's amount or, when
// `cumulative`, the running total up to that day.
QList<QPointF> dailyTrendSpots(const QList<DailyTrendData>& days, bool cumulative);

// 1.15 × the largest y of both lines, at least 100.
double dailyTrendTop(const QList<QPointF>& current, const QList<QPointF>& previous);

// The left axis's short amount: from 10,000 in tens of thousands, from 1,000
// in thousands, both rounded half away from zero; below that the digits.
QString compactAmountText(qint64 amount);

// "3/7".
QString monthDayText(const QDate& day);

// Monday 0 … Sunday 6, short, as the weekday headings and bars label them.
QString monthlyChartWeekdayLabel(int index);

// The average spending of each weekday over every day of the month, days
// without spending and days still to come included.
struct WeekdayPattern {
    std::array<double, 7> averages{};
    double peak = 0;
    int peakIndex = 0;  // the first weekday from Monday on that reaches the peak
    double top = 100;   // 1.2 × the peak, at least 100

    static WeekdayPattern of(const QList<DailyTrendData>& days);
    // The one line under the bars.
    QString insightText(const CurrencyFormatter& formatter) const;
};

}  // namespace quillet
