#pragma once

#include "features/stats/domain/stats_period_range.h"
#include "models/income.h"
#include "platform/state/provider_container.h"

#include <QWidget>

namespace quillet {

class DesktopIncomeStatsLayout;
class Navigator;

// The personal incomes of a week, a year or a custom range: total, count
// and daily average over the range's elapsed days, the incomes by category
// and, except for a custom range, the income chart of the range's axis.
class DesktopPeriodIncomeStatsContent : public QWidget {
public:
    DesktopPeriodIncomeStatsContent(ProviderContainer& container, StatsPeriodRange range, Navigator* navigator = nullptr,
                                    QWidget* parent = nullptr);

    const StatsPeriodRange& range() const { return _range; }
    DesktopIncomeStatsLayout* layoutView() const { return _layout; }

private:
    void render(const AsyncValue<QList<Income>>& state);

    ProviderContainer& _container;
    StatsPeriodRange _range;
    Navigator* _navigator;
    DesktopIncomeStatsLayout* _layout;
    QWidget* _chartCard = nullptr;
};

}  // namespace quillet
