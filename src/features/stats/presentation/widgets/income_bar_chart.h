#pragma once

#include "features/stats/presentation/widgets/yearly_chart_card.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace quillet {

// A ledger's income per week or month of a year, or per year, as stacked
// bars in green; a tap on a bar opens the search on its incomes. The owner
// always gives the anchor.
class IncomeBarChart : public YearlyChartCard {
public:
    IncomeBarChart(ProviderContainer& container, YearlyChartParams params, QWidget* parent = nullptr);

    QList<int> yearChoices() const override;
    // From the later of now's year and the selected year down to the earlier
    // of the selected year and the first income's (now's without one): the
    // selected year is always offered.
    static QList<int> yearOptions(const std::optional<LedgerDateSpan>& span, int selectedYear, const QDateTime& now);
    // "기타" / "その他" / "Other": the series of incomes without a known category.
    static QString unknownCategoryLabel();

protected:
    Subscription listenChart() override;
    Subscription listenDateSpan() override;
    void fillTexts(StatsStackedBarChartProps& props) const override;
    QString analyticsSource() const override;
    QString analyticsLabel(const StatsChartBucket& bucket) const override;
    QString searchLocation(const StatsChartBucket& bucket) const override;
};

}  // namespace quillet
