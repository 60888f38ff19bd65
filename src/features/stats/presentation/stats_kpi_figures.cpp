/*
 * Turns spending figures into the labelled tiles of the monthly and period bodies. Both builders
 * start with the total and share the label helpers, so the same figure reads alike in either body.
 * The monthly one compares two reviews by their category sums; the period one works from totals
 * the caller has already counted.
 */
#include "features/stats/presentation/stats_kpi_figures.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "l10n/app_language.h"

namespace quillet {

namespace {

// Korean and Japanese add a counter word; English shows the bare number, as its label already says
// what is counted.
QString categoryCountText(qsizetype count) {
    return QString::number(count) + tr3(QStringLiteral("개"), QStringLiteral("個"), QString());
}

StatsKpiTileContent categoriesKpiTile(qsizetype count) {
    return {tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Categories")), categoryCountText(count),
            QStringLiteral("category"), StatsKpiTone::categories};
}

}  // namespace

QString statsKpiTotalLabel() { return tr3(QStringLiteral("총 지출"), QStringLiteral("総支出"), QStringLiteral("Total spent")); }

QString statsKpiNoSpendLabel() { return tr3(QStringLiteral("무지출일"), QStringLiteral("無支出日"), QStringLiteral("No-spend days")); }

// Takes text rather than a number so that a placeholder such as "-" can stand before the unit.
QString statsKpiDaysText(const QString& count) {
    return count + tr3(QStringLiteral("일"), QStringLiteral("日"), QStringLiteral(" days"));
}

// A review without categories sums to 0, which sends monthlyKpiTiles() past the percentage when it
// is the month before.
qint64 statsPureSpent(const MonthlyReviewEntity& review) {
    qint64 sum = 0;
    for (const CategorySpending& category : review.topCategories) sum += category.amount;
    return sum;
}

QList<StatsKpiTileContent> monthlyKpiTiles(const MonthlyReviewEntity& current, const Result<MonthlyReviewEntity>& previous,
                                        const CurrencyFormatter& formatter) {
    const qint64 spent = statsPureSpent(current);
    QList<StatsKpiTileContent> tiles{
        {statsKpiTotalLabel(), formatter.format(spent), QStringLiteral("shopping_cart"), StatsKpiTone::total},
        {statsKpiNoSpendLabel(), statsKpiDaysText(QString::number(current.noSpendDays)), QStringLiteral("star"), StatsKpiTone::noSpend},
    };
    // Without a month before there is nothing to compare, so the category count takes the third
    // place and the row keeps three tiles.
    if (!previous.isSuccess()) {
        tiles.append(categoriesKpiTile(current.topCategories.size()));
        return tiles;
    }
    const qint64 before = statsPureSpent(previous.value());
    const qint64 difference = spent - before;
    QString value;
    if (before >= 1) {
        // Tenths of a percent in integers, halves away from zero.
        const qint64 tenths = roundedQuotient(difference * 1000, before);
        // The sign is dropped before the digits are split, as / and % would both carry it. From
        // 30000 to 20000 the difference is -10000, tenths is -333, whole is 333 and the text
        // "-33.3%". The sign comes from the difference, so a fall too small to show reads "-0.0%".
        const qint64 whole = tenths < 0 ? -tenths : tenths;
        value = (difference >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(whole / 10) + QLatin1Char('.') +
                QString::number(whole % 10) + QLatin1Char('%');
    } else {
        // Nothing to divide by: the whole difference instead of a percentage.
        value = QStringLiteral("+") + formatter.format(difference);
    }
    // Tone and icon follow the same difference, not the rounded percentage, so a change of one
    // unit already counts as rising or falling.
    const StatsKpiTone tone = difference >= 1 ? StatsKpiTone::rising : difference < 0 ? StatsKpiTone::falling : StatsKpiTone::flat;
    const QString icon = difference >= 1  ? QStringLiteral("trending_up")
                         : difference < 0 ? QStringLiteral("trending_down")
                                          : QStringLiteral("trending_flat");
    tiles.append({tr3(QStringLiteral("전월 대비"), QStringLiteral("前月比"), QStringLiteral("vs last month")), value, icon, tone});
    return tiles;
}

QList<StatsKpiTileContent> periodKpiTiles(qint64 total, int elapsedDays, std::optional<int> noSpendDays, int categoryCount,
                                       const CurrencyFormatter& formatter) {
    // Integer division cuts toward zero, as the average is meant to.
    const qint64 average = total / std::max(1, elapsedDays);
    return {
        {statsKpiTotalLabel(), formatter.format(total), QStringLiteral("shopping_cart"), StatsKpiTone::total},
        {tr3(QStringLiteral("일평균"), QStringLiteral("日平均"), QStringLiteral("Daily avg")), formatter.format(average),
         QStringLiteral("calendar_today"), StatsKpiTone::average},
        {statsKpiNoSpendLabel(), statsKpiDaysText(noSpendDays ? QString::number(*noSpendDays) : QStringLiteral("-")),
         QStringLiteral("star"), StatsKpiTone::noSpend},
        categoriesKpiTile(categoryCount),
    };
}

}  // namespace quillet
