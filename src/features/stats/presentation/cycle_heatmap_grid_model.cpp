/*
 * Lays a cycle's days out as Monday-first weeks, then chooses each cell's fill and the colour of
 * its day number. The grid's maximum and average are the scale for the fill, and the fill in turn
 * decides the text colour. A translucent fill has to be laid over the backdrop before its contrast
 * can be judged, because that mix is what the eye sees.
 */
#include "features/stats/presentation/cycle_heatmap_grid_model.h"

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// Undoes the sRGB gamma of one channel in 0 to 1; the luminance weights hold only for linear
// light.
double cycleHeatmapLinearChannel(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double cycleHeatmapLuminance(const QColor& colour) {
    return 0.2126 * cycleHeatmapLinearChannel(colour.redF()) + 0.7152 * cycleHeatmapLinearChannel(colour.greenF()) +
           0.0722 * cycleHeatmapLinearChannel(colour.blueF());
}

// The brighter colour is put on top, so the order of the arguments does not matter. The result
// runs from 1 for equal colours to 21 for black on white, and the 0.05 keeps the divisor above 0.
double cycleHeatmapContrastRatio(const QColor& a, const QColor& b) {
    const double first = cycleHeatmapLuminance(a);
    const double second = cycleHeatmapLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Source-over of `top` on an opaque `bottom`.
QColor cycleHeatmapBlend(const QColor& top, const QColor& bottom) {
    const double alpha = top.alphaF();
    const auto mix = [alpha](double over, double under) { return over * alpha + under * (1 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), 1.0f);
}

}  // namespace

CycleHeatmapGridModel CycleHeatmapGridModel::of(const BudgetCycle& cycle, const QList<DailyTrendData>& days) {
    CycleHeatmapGridModel model;
    model.firstDay = cycle.start.toLocalTime().date();
    // Both ends count: 1 to 31 March is 30 days apart, so 31 days. An end before the start is held
    // at 0.
    model.dayCount = std::max(0, int(model.firstDay.daysTo(cycle.end.toLocalTime().date())) + 1);
    model.offset = model.firstDay.isValid() ? model.firstDay.dayOfWeek() - 1 : 0;
    // Rounds up to whole weeks: 5 blank cells and 31 days give (36 + 6) / 7 = 6 rows.
    model.rowCount = (model.offset + model.dayCount + 6) / 7;
    int spendingDays = 0;
    for (const DailyTrendData& day : days) {
        model.total += day.amount;
        model.maximum = std::max(model.maximum, day.amount);
        if (day.amount > 0) ++spendingDays;
        model._amounts.insert(day.date.toLocalTime().date(), day.amount);
    }
    // Days without spending do not dilute the average: 300 spent over 3 days of a cycle gives 100,
    // however long the cycle is.
    model.average = spendingDays > 0 ? double(model.total) / spendingDays : 0.0;
    return model;
}

QDate CycleHeatmapGridModel::dateAt(int row, int column) const {
    // With an offset of 2, row 0 column 1 gives -1, a blank cell, and row 1 column 0 gives 5, the
    // sixth day.
    const int index = row * 7 + column - offset;
    if (index < 0 || index >= dayCount) return {};
    return firstDay.addDays(index);
}

const CycleHeatmapPalette& CycleHeatmapPalette::forTheme(bool dark) {
    static const CycleHeatmapPalette light{QColor::fromRgba(0xFFF1F5F9), QColor::fromRgba(0xFF5A7C79),
                                           QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFF111817),
                                           QColor::fromRgba(0xFFFFFFFF)};
    static const CycleHeatmapPalette darkPalette{QColor::fromRgba(0xFF334155), QColor::fromRgba(0xFFA0A0A0),
                                                 QColor::fromRgba(0xFF1E1E1E), QColor::fromRgba(0xFF1E1E1E),
                                                 QColor::fromRgba(0xFFFFFFFF)};
    return dark ? darkPalette : light;
}

QColor cycleHeatmapHeatColour(int percent) {
    QColor colour = QColor::fromRgba(0xFF00B4B4);
    colour.setAlphaF(float(percent) / 100.0f);
    return colour;
}

QColor cycleHeatmapOverspendColour() {
    QColor colour = QColor::fromRgba(0xFFEF4444);
    colour.setAlphaF(0.7f);
    return colour;
}

QColor cycleHeatmapCellColour(qint64 amount, qint64 maximum, double average, bool highlightOverspend,
                              const QColor& emptyColour) {
    if (amount == 0) return emptyColour;
    // Tested before the ratio, so even the busiest day can turn red. The limit itself does not
    // count: with an average of 1000, 1500 keeps its teal and 1501 is red.
    if (highlightOverspend && average > 0 && double(amount) > 1.5 * average) return cycleHeatmapOverspendColour();
    if (maximum > 0) {
        const double ratio = double(amount) / double(maximum);
        // The steps are exclusive too: with a maximum of 10000, 7001 is drawn at 100 %, 7000 at 50
        // % and 4000 at 20 %.
        if (ratio > 0.7) return cycleHeatmapHeatColour(100);
        if (ratio > 0.4) return cycleHeatmapHeatColour(50);
        return cycleHeatmapHeatColour(20);
    }
    return emptyColour;
}

QColor resolveCycleHeatmapCellTextColor(qint64 amount, const QColor& cell, const QColor& dark, const QColor& light,
                                        const QColor& backdrop, const QColor& emptyDay) {
    if (amount == 0) return emptyDay;
    const QColor shown = cycleHeatmapBlend(cell, backdrop);
    return cycleHeatmapContrastRatio(shown, light) >= cycleHeatmapContrastRatio(shown, dark) ? light : dark;
}

}  // namespace quillet
