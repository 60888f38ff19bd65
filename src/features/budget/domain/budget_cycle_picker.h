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

    // Both ends inclusive.
    struct Window {
        QDateTime from;
        QDateTime to;
    };

    static QList<BudgetCycle> listAllCycles(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                            const EarliestExpense& earliest, const CurrentSettings& current,
                                            const QDateTime& now);
    // The cycles of that list that overlap the window, in its order, built
    // without walking the years outside it (a calendar month needs two).
    static QList<BudgetCycle> cyclesOverlapping(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                                const EarliestExpense& earliest, const CurrentSettings& current,
                                                const QDateTime& now, const Window& window);

    // A range cut into the cycles of one setting, each clipped to the
    // range; at most 240 cycles (twenty years of months). With a window,
    // only the cycles of that walk near the window are added (at least every
    // one overlapping it).
    static void addClippedCyclesInRange(QList<BudgetCycle>& cycles, const QDateTime& rangeEnd,
                                        const QDateTime& rangeStart, int startDay, bool useLastDayOfMonth,
                                        const std::optional<Window>& window = std::nullopt);

private:
    static QList<BudgetCycle> listCycles(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                         const EarliestExpense& earliest, const CurrentSettings& current,
                                         const QDateTime& now, const std::optional<Window>& window);
};

}  // namespace quillet
