#pragma once

#include "base/result.h"
#include "features/stats/domain/monthly_review_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

class CurrencyFormatter;

// What colours a key-figure tile: its meaning, resolved by the widget.
enum class StatsKpiTone { total, average, noSpend, categories, rising, falling, flat };

// One key-figure tile of the statistics bodies, apart from any widget.
struct StatsKpiTileContent {
    QString label;
    QString value;
    QString iconName;
    StatsKpiTone tone = StatsKpiTone::total;

    bool operator==(const StatsKpiTileContent&) const = default;
};

// The month's spending as the key figures count it: the sum of every
// category, not `totalSpent`, which the budget settings may limit to some.
qint64 statsPureSpent(const MonthlyReviewEntity& review);

// The monthly body's tiles: total, no-spend days, then the change against
// the month before, or the number of categories when that review failed.
QList<StatsKpiTileContent> monthlyKpiTiles(const MonthlyReviewEntity& current, const Result<MonthlyReviewEntity>& previous,
                                        const CurrencyFormatter& formatter);

// The period body's tiles: total, daily average over the elapsed days (cut
// to a whole amount), no-spend days ("-일" until known), categories.
QList<StatsKpiTileContent> periodKpiTiles(qint64 total, int elapsedDays, std::optional<int> noSpendDays, int categoryCount,
                                       const CurrencyFormatter& formatter);

// The tiles' own words, in the page's language.
QString statsKpiTotalLabel();
QString statsKpiNoSpendLabel();
QString statsKpiDaysText(const QString& count);

}  // namespace quillet
