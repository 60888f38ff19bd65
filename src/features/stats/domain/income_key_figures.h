#pragma once

#include "models/income.h"

#include <QDateTime>
#include <QList>

namespace quillet {

// The key figures of a row of income tiles, in whole units.
struct IncomeKeyFigures {
    qint64 total = 0;
    int count = 0;
    qint64 dailyAverage = 0;

    bool operator==(const IncomeKeyFigures&) const = default;
};

// The sum of the amounts, rounded once at the end.
qint64 roundedIncomeTotal(const QList<Income>& incomes);

// The total over `days` days, the average truncated toward zero; 0 when
// `days` is not positive.
IncomeKeyFigures incomeKeyFigures(const QList<Income>& incomes, int days);

// The calendar days from `start`'s day to `end`'s day, both counted. By
// date, so a month with a daylight-saving change keeps its length.
int calendarDaysBetween(const QDateTime& start, const QDateTime& end);

}  // namespace quillet
