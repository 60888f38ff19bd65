/*
 * Turns lists of incomes into category sums, share rows and chart data. The sums and the share
 * rows take each income's key from one shared rule, so both pool the same incomes as unknown. The
 * charts go through IncomeChartRunSums instead, with the whole list as a single run, and on the
 * year axis the data dates are first taken from the incomes themselves. Nothing is kept between
 * calls: the category lookups are built anew in each call that needs them.
 */
#include "features/stats/domain/income_stats_builders.h"

#include "core/rounding.h"
#include "features/stats/domain/income_chart_run_sums.h"
#include "l10n/app_localizations.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

QSet<QString> incomeCategoryIds(const QList<IncomeCategory>& categories) {
    QSet<QString> ids;
    ids.reserve(categories.size());
    for (const IncomeCategory& category : categories) ids.insert(category.id);
    return ids;
}

QHash<QString, QString> incomeCategoryNames(const QList<IncomeCategory>& categories) {
    QHash<QString, QString> names;
    names.reserve(categories.size());
    // With a repeated id the later category's name replaces the earlier one.
    for (const IncomeCategory& category : categories) names.insert(category.id, category.name);
    return names;
}

}  // namespace

QString incomeCategoryKey(const Income& income, const QSet<QString>& knownIds) {
    if (income.categoryId && !income.categoryId->isEmpty() && knownIds.contains(*income.categoryId)) return *income.categoryId;
    return kIncomeUnknownCategoryKey;
}

QString incomeUnknownCategoryName(const AppLocalizations& l10n) {
    return l10n.pick({QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")});
}

QMap<QString, qint64> sumRoundedIncomesByCategory(const QList<Income>& incomes, const QList<IncomeCategory>& categories) {
    const QSet<QString> known = incomeCategoryIds(categories);
    QMap<QString, qint64> sums;
    // Rounding comes before adding, so two incomes of 0.5 in one category make 2 here, while
    // buildIncomeCategorySpending rounds their sum and shows 1.
    for (const Income& income : incomes) sums[incomeCategoryKey(income, known)] += roundHalfAwayFromZero(income.amount);
    return sums;
}

std::optional<LedgerDateSpan> incomeDateSpan(const QList<Income>& incomes) {
    if (incomes.isEmpty()) return std::nullopt;
    // Both iterators are dereferenced below, which the return for an empty list above makes valid.
    const auto [earliest, latest] =
        std::minmax_element(incomes.begin(), incomes.end(), [](const Income& a, const Income& b) { return a.date < b.date; });
    return LedgerDateSpan{latest->dateTime(), earliest->dateTime()};
}

QList<CategorySpending> buildIncomeCategorySpending(const QList<IncomeCategory>& categories, const QList<Income>& incomes,
                                                    const AppLocalizations& l10n) {
    const QSet<QString> known = incomeCategoryIds(categories);
    // Unrounded sums per key, in the order the keys were first met.
    std::vector<std::pair<QString, double>> sums;
    // Key to index in `sums`. Indexes stay right while the vector grows, but the sort below moves
    // the rows, so this is not to be used after it.
    QHash<QString, std::size_t> slot;
    double total = 0.0;
    for (const Income& income : incomes) {
        const QString key = incomeCategoryKey(income, known);
        const auto found = slot.constFind(key);
        if (found == slot.constEnd()) {
            // The size before the append is the index the new row gets.
            slot.insert(key, sums.size());
            sums.emplace_back(key, income.amount);
        } else {
            sums[*found].second += income.amount;
        }
        total += income.amount;
    }
    // Written as a negation so that a NaN total also ends here, as do zero and negative ones; the
    // shares below divide by it.
    if (!(total > 0.0)) return {};
    // Stable, since equal sums must keep the order their keys were first met in.
    std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    const QHash<QString, QString> names = incomeCategoryNames(categories);
    const QString other = incomeUnknownCategoryName(l10n);
    QList<CategorySpending> rows;
    rows.reserve(qsizetype(sums.size()));
    for (const auto& [key, sum] : sums) {
        const QString name = key == kIncomeUnknownCategoryKey ? other : names.value(key, other);
        // The share uses unrounded values: sums of 1.4 and 1.4 give two rows of amount 1, each
        // with a share of 0.5.
        rows.append({key, name, QStringLiteral("payments"), roundHalfAwayFromZero(sum), sum / total});
    }
    return rows;
}

StatsChartData buildIncomeStatsChartData(const QDateTime& anchor, StatsChartAxis axis,
                                         const QList<IncomeCategory>& categories, const QList<Income>& incomes,
                                         const QDateTime& now, const QString& unknownLabel,
                                         const std::optional<QDateTime>& firstDataDate,
                                         const std::optional<QDateTime>& lastDataDate) {
    // One run and no earlier sums, so every income is summed afresh.
    const std::vector<QList<Income>> runs{incomes};
    return IncomeChartRunSums::sum(anchor, axis, categories, runs, now, unknownLabel, firstDataDate, lastDataDate)->chart();
}

std::optional<StatsDateRange> incomeChartReadSpan(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now) {
    const std::optional<StatsChartBucket> span = statsChartBucketSpan(anchor, axis, now);
    if (!span) return std::nullopt;
    return StatsDateRange{span->start, span->end};
}

StatsChartData incomeStatsChartOfRead(const QDateTime& anchor, StatsChartAxis axis,
                                      const QList<IncomeCategory>& categories, const QList<Income>& incomes,
                                      const QDateTime& now, const QString& unknownLabel) {
    if (axis != StatsChartAxis::year) return buildIncomeStatsChartData(anchor, axis, categories, incomes, now, unknownLabel);
    const std::optional<LedgerDateSpan> span = incomeDateSpan(incomes);
    // Without incomes both dates are passed as none.
    return buildIncomeStatsChartData(anchor, axis, categories, incomes, now, unknownLabel,
                                     span ? std::optional(span->minDate) : std::nullopt,
                                     span ? std::optional(span->maxDate) : std::nullopt);
}

}  // namespace quillet
