#pragma once

#include "features/stats/domain/stats_chart_axis.h"

#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>

#include <algorithm>

namespace quillet {

// One bar's span: from its first instant to 23:59:59.999 of its last day.
struct StatsChartBucket {
    QDateTime start;
    QDateTime end;

    // Both ends count: an expense stamped exactly at either end belongs here.
    bool contains(const QDateTime& date) const { return date >= start && date <= end; }
    bool operator==(const StatsChartBucket&) const = default;
};

// One stacked segment: the summed amount of a category name in a bucket.
struct StatsChartBarSlice {
    QString categoryName;
    qint64 amount = 0;
    QRgb color = 0;

    bool operator==(const StatsChartBarSlice&) const = default;
};

struct StatsChartBar {
    StatsChartBucket bucket;
    qint64 total = 0;                   // 0 for an empty bucket
    QList<StatsChartBarSlice> slices;   // amount descending

    bool operator==(const StatsChartBar&) const = default;
};

struct StatsChartLegendItem {
    QString categoryName;
    QRgb color = 0;

    bool operator==(const StatsChartLegendItem&) const = default;
};

// A stacked bar chart: one bar per bucket (empty ones too), in bucket order,
// and a legend of every name by overall total, largest first.
struct StatsChartData {
    StatsChartAxis axis = StatsChartAxis::month;
    QList<StatsChartBar> bars;
    QList<StatsChartLegendItem> legend;
    qint64 grandTotal = 0;

    static StatsChartData empty(StatsChartAxis axis) { return StatsChartData{axis, {}, {}, 0}; }

    // The tallest bar's total; 0 without bars.
    qint64 maxBarAmount() const {
        if (bars.isEmpty()) return 0;
        return std::max_element(bars.begin(), bars.end(), [](const StatsChartBar& a, const StatsChartBar& b) {
                   return a.total < b.total;
               })->total;
    }
    bool operator==(const StatsChartData&) const = default;
};

// The assembler's input: an amount of a category name in the bucket of that index.
struct StatsChartNamedRow {
    qint64 amount = 0;
    int bucketIndex = 0;
    QString categoryName;
};

}  // namespace quillet
