#pragma once

#include "features/expense/data/previous_calendar_month_amounts.h"
#include "features/stats/presentation/widgets/desktop_stats_card.h"
#include "models/income.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>

#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace quillet {

class DesktopIncomeCategoryRow;
class Navigator;

// The personal incomes of a period by category, largest first. A row of a
// known category opens the search of its incomes in the period. With a
// compare key (a calendar month) and incomes in the month before, a switch
// shows each row's difference from that month instead of its share; the
// month before is the one the monthly income body holds for that key.
class DesktopIncomeCategoryPanel : public DesktopStatsCard {
public:
    DesktopIncomeCategoryPanel(ProviderContainer& container, QList<Income> incomes, qint64 total, QDateTime rangeStart,
                               QDateTime rangeEnd, std::optional<CalendarMonthKey> compareKey, Navigator* navigator = nullptr,
                               QWidget* parent = nullptr);

    // New incomes of the same comparison (a save): the rows take their
    // figures in place while the categories and their order stay.
    void setIncomes(QList<Income> incomes, qint64 total, QDateTime rangeStart, QDateTime rangeEnd);
    const std::optional<CalendarMonthKey>& compareKey() const { return _compareKey; }

    QList<DesktopIncomeCategoryRow*> rows() const { return _rows; }
    QCheckBox* compareSwitch() const { return _compareSwitch; }
    // Whether the month before has incomes to compare with.
    bool hasPrevious() const;

private:
    void render();

    ProviderContainer& _container;
    QList<Income> _incomes;
    qint64 _total;
    QDateTime _start;
    QDateTime _end;
    std::optional<CalendarMonthKey> _compareKey;
    Navigator* _navigator;
    std::optional<QMap<QString, qint64>> _previous;
    struct RenderedInputs {
        QHash<QString, QString> names;
        std::optional<QMap<QString, qint64>> previous;
        bool compareOn = false;
        bool operator==(const RenderedInputs&) const = default;
    };
    std::optional<RenderedInputs> _rendered;
    bool _incomesChanged = false;
    QCheckBox* _compareSwitch;
    QList<DesktopIncomeCategoryRow*> _rows;
    QStringList _rowKeys;
};

}  // namespace quillet
