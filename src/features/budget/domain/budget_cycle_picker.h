#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_history_entity.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace quillet {

// The cycles a user can pick in reports, the calendar and the expense list,
// oldest first, each cut by the start-day settings of its time and ending
// with the current cycle. Pure: the repository gathers the inputs.
class BudgetCyclePicker {
public:
    struct CurrentSettings {
        bool exists = false;
        qint64 budget = 0;
        int startDay = 1;
        bool useLastDayOfMonth = false;
    };
    struct EarliestExpense {
        bool asked = false;   // a callback was given
        bool failed = false;  // it threw
        std::optional<QDateTime> date;
    };

    static QList<BudgetCycle> listAllCycles(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                            const EarliestExpense& earliest, const CurrentSettings& current,
                                            const QDateTime& now);

    // A range cut into the cycles of one setting, each clipped to the
    // range; at most 240 cycles (twenty years of months).
    static void addClippedCyclesInRange(QList<BudgetCycle>& cycles, const QDateTime& rangeEnd,
                                        const QDateTime& rangeStart, int startDay, bool useLastDayOfMonth);
};

}  // namespace quillet
