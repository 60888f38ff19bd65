#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/stats/domain/monthly_trend_entity.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>

namespace quillet {

// The figures and the Monday-first layout of a cycle heatmap, from the
// cycle and its day list. Days are counted by calendar date, so a cycle over
// a daylight-saving change keeps every day (a March cycle keeps its 31st).
struct CycleHeatmapGridModel {
    QDate firstDay;
    int dayCount = 0;
    int offset = 0;  // blank cells before the first day: Monday 0 … Sunday 6
    int rowCount = 0;
    // Over the whole list, days outside the cycle too.
    qint64 total = 0;
    qint64 maximum = 0;
    double average = 0;  // over the days with spending; 0 without any

    static CycleHeatmapGridModel of(const BudgetCycle& cycle, const QList<DailyTrendData>& days);

    // The day of the cell in column `column` of week row `row`; invalid for a blank cell.
    QDate dateAt(int row, int column) const;
    // 0 for a day without an entry; of two entries of one day the later one.
    qint64 amountOn(QDate day) const { return _amounts.value(day, 0); }

private:
    QHash<QDate, qint64> _amounts;
};

// The colours of the heatmap that the two themes differ in.
struct CycleHeatmapPalette {
    QColor empty;
    QColor gridLabel;
    QColor backdrop;
    QColor darkText;
    QColor lightText;

    static const CycleHeatmapPalette& forTheme(bool dark);
};

// 0xFF00B4B4 at 20, 50 and 100 %, and red 0xFFEF4444 at 70 %.
QColor cycleHeatmapHeatColour(int percent);
QColor cycleHeatmapOverspendColour();

// A day's fill: empty without spending; red above 1.5 × the average when
// over-spend marking is on; otherwise teal by its ratio to the busiest day.
QColor cycleHeatmapCellColour(qint64 amount, qint64 maximum, double average, bool highlightOverspend,
                              const QColor& emptyColour);

// The day number's colour: `emptyDay` without spending; otherwise whichever
// of `light` and `dark` contrasts more (WCAG 2) with the cell laid over the
// backdrop, white on a tie.
QColor resolveCycleHeatmapCellTextColor(qint64 amount, const QColor& cell, const QColor& dark, const QColor& light,
                                        const QColor& backdrop, const QColor& emptyDay);

}  // namespace quillet
