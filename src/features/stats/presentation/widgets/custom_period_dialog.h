#pragma once

#include "features/stats/domain/stats_date_range.h"
#include "features/stats/domain/stats_period_mode.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <optional>
#include <utility>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The dialog of the statistics page's custom period: four quick ranges
// ending today, "Pick dates" over a range calendar, and Cancel. It closes
// with the chosen range (first day 00:00 to the last day's end), or none.
class CustomPeriodDialog : public QDialog {
public:
    // What "Pick dates" offers: the selectable days and the marked range.
    struct PickerBounds {
        QDate first;
        QDate last;
        std::optional<std::pair<QDate, QDate>> initial;
        bool operator==(const PickerBounds&) const = default;
    };

    CustomPeriodDialog(QDateTime now, std::optional<QDateTime> earliestDataDate, std::optional<StatsDateRange> currentRange,
                       QWidget* parent = nullptr);

    // From the earliest data day (1 January five years back without data),
    // never after today, to today; the current range cut to those days, or
    // nothing when what is left of it is no range.
    static PickerBounds pickerBounds(const QDateTime& now, const std::optional<QDateTime>& earliestDataDate,
                                     const std::optional<StatsDateRange>& currentRange);

    const std::optional<StatsDateRange>& chosenRange() const { return _chosen; }
    // The range the dialog was opened with (what "Pick dates" starts from).
    const std::optional<StatsDateRange>& currentRange() const { return _current; }
    void chooseChip(StatsQuickChip chip);
    // "Pick dates": the dialog closes once the calendar gives a range and
    // stays open when the calendar is dismissed.
    QCoro::Task<void> pickDates();

private:
    QDateTime _now;
    std::optional<QDateTime> _earliest;
    std::optional<StatsDateRange> _current;
    std::optional<StatsDateRange> _chosen;
    bool _picking = false;
};

// Shows the dialog over `parent`; the chosen range, or none when it was
// cancelled or dismissed.
QCoro::Task<std::optional<StatsDateRange>> showStatsCustomPeriodDialog(QWidget* parent,
                                                                       std::optional<QDateTime> earliestDataDate,
                                                                       std::optional<StatsDateRange> currentRange,
                                                                       QDateTime now);

}  // namespace quillet
