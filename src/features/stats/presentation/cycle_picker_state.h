#pragma once

#include "features/budget/domain/budget_cycle.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetRepository;

// What the cycle picker sheet lists: every cycle of the personal budget,
// newest first, and the cycle in progress. Read once when the sheet opens;
// later data changes do not reach an open sheet.
class CyclePickerState : public QObject {
    Q_OBJECT
public:
    explicit CyclePickerState(std::shared_ptr<BudgetRepository> budgets, QObject* parent = nullptr);

    bool loading() const { return _loading; }
    // None until loaded; empty when the list could not be read.
    const std::optional<QList<BudgetCycle>>& cycles() const { return _cycles; }
    const std::optional<BudgetCycle>& currentCycle() const { return _currentCycle; }

    // Reads the cycles one turn of the event loop after it starts, so the
    // sheet shows its indicator first. After close() nothing more happens.
    QCoro::Task<void> loadCycles();
    void close() { _closed = true; }

    // The cycle in progress among `cycles` (oldest first). A change of the
    // start day can leave two listed cycles holding now; the one the current
    // settings give wins. Without a listed one it is the computed cycle,
    // which then badges no tile.
    static std::optional<BudgetCycle> resolveCurrentCycle(BudgetRepository& budgets, const QList<BudgetCycle>& cycles,
                                                          const QDateTime& now);
    // Same start, end, start day and last-day flag.
    static bool isSameCycle(const BudgetCycle& a, const BudgetCycle& b) { return a == b; }
    // The row of `cycles` drawn as selected for the caller's shown start: the
    // cycle that starts on that day, else the one that contains it; -1 for none.
    static int selectedRow(const QList<BudgetCycle>& cycles, const QDateTime& shownStart);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<BudgetRepository> _budgets;
    bool _loading = true;
    bool _closed = false;
    std::optional<QList<BudgetCycle>> _cycles;
    std::optional<BudgetCycle> _currentCycle;
};

}  // namespace quillet
