#pragma once

#include "features/stats/domain/date_range_helper.h"

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace quillet {

// The period choice of the category screens: this week, this month, last
// month (never a custom range). Choosing a chip, the selected one too,
// calls back; the caller decides what a repeat means.
class DesktopCategoryPeriodChips : public QWidget {
public:
    DesktopCategoryPeriodChips(stats::PeriodFilter selected, std::function<void(stats::PeriodFilter)> onChosen,
                               QWidget* parent = nullptr);

    QPushButton* chip(stats::PeriodFilter filter) const;
    stats::PeriodFilter selected() const { return _selected; }
    // The chips stay; only the check and its mark move.
    void setSelected(stats::PeriodFilter filter);

    // "thisWeek", "thisMonth", "lastMonth", "custom": the names analytics uses.
    static QString filterName(stats::PeriodFilter filter);

private:
    stats::PeriodFilter _selected;
    QList<std::pair<stats::PeriodFilter, QPushButton*>> _chips;
};

}  // namespace quillet
