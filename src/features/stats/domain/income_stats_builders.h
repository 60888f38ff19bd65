#pragma once

#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/stats_chart_data.h"
#include "features/stats/domain/stats_date_range.h"
#include "models/income.h"
#include "models/income_category.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace quillet {

class AppLocalizations;

// Incomes without a known category (none, an empty id, or an id not in the
// list in use, deleted categories included) are pooled under this key.
inline const QString kIncomeUnknownCategoryKey = QStringLiteral("__income_unknown__");

// The category key of an income among the known ids.
QString incomeCategoryKey(const Income& income, const QSet<QString>& knownIds);

// "기타" / "その他" / "Other": the name of the pooled unknown key.
QString incomeUnknownCategoryName(const AppLocalizations& l10n);

// Per category key, the incomes' amounts each rounded half away from zero
// before it is added.
QMap<QString, qint64> sumRoundedIncomesByCategory(const QList<Income>& incomes, const QList<IncomeCategory>& categories);

// The earliest and latest income date; none without incomes.
std::optional<LedgerDateSpan> incomeDateSpan(const QList<Income>& incomes);

// Shares per category key, largest first (equal sums in first-met order):
// the amount is the rounded sum, the percentage the unrounded sum over the
// unrounded total. No rows when the total is not above 0. Two categories of
// the same name stay two rows.
QList<CategorySpending> buildIncomeCategorySpending(const QList<IncomeCategory>& categories, const QList<Income>& incomes,
                                                    const AppLocalizations& l10n);

// The stacked chart of incomes by category name: each income, rounded, in
// the first bucket that holds it (none: dropped); categories of the same
// name form one series, unknown ones the series `unknownLabel`.
StatsChartData buildIncomeStatsChartData(const QDateTime& anchor, StatsChartAxis axis,
                                         const QList<IncomeCategory>& categories, const QList<Income>& incomes,
                                         const QDateTime& now, const QString& unknownLabel,
                                         const std::optional<QDateTime>& firstDataDate = std::nullopt,
                                         const std::optional<QDateTime>& lastDataDate = std::nullopt);

// What an income chart of the week or month axis reads: from its first
// bucket's start to its last bucket's end; none when it has no bucket. The
// year axis reads every income instead.
std::optional<StatsDateRange> incomeChartReadSpan(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now);

// The income chart over what was read for it: on the year axis the incomes
// are all of them and give the first and last data dates.
StatsChartData incomeStatsChartOfRead(const QDateTime& anchor, StatsChartAxis axis,
                                      const QList<IncomeCategory>& categories, const QList<Income>& incomes,
                                      const QDateTime& now, const QString& unknownLabel);

}  // namespace quillet
