#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_budget.h"
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// A shared group's basic budget and its settings history. The backend is the
// authority; the mirror is written after the backend accepted a write, and
// read first unless a refresh is asked for. The backend row comes with the
// group: saves and clears need it and never create it. Nothing throws.
class SharedBudgetRepository {
public:
    virtual ~SharedBudgetRepository() = default;

    // With a refresh the backend row (none: the mirror's is marked deleted
    // and the zero budget answers); else the mirror's row, else the backend's.
    virtual QCoro::Task<Result<SharedBudget>> getBudget(QString groupId, bool refreshRemote = false) = 0;
    // The settings in force at the end of `date`; none before the first row.
    virtual QCoro::Task<Result<std::optional<SharedBudget>>> getBudgetAtDate(QString groupId, QDate date) = 0;
    // From the backend, oldest first; rows without a readable time are left out.
    virtual QCoro::Task<Result<QList<SharedBudgetSettingsRecord>>> getBudgetSettingsHistoryAsc(QString groupId) = 0;
    // A total of 0 is a budget of 0, not a clear.
    virtual QCoro::Task<Result<SharedBudget>> saveMonthlyBudget(QString groupId, qint64 monthlyBudget, int startDay,
                                                                bool useLastDayOfMonth,
                                                                std::optional<QSet<QString>> includedCategoryIds) = 0;
    // The total is the seed times the days of the cycle holding now under
    // the new start day, fixed at the save.
    virtual QCoro::Task<Result<SharedBudget>> saveDailyBudget(QString groupId, qint64 dailySeedAmount, bool cumulative,
                                                              int startDay, bool useLastDayOfMonth,
                                                              std::optional<QSet<QString>> includedCategoryIds) = 0;
    // Empties the total and the daily fields; the rest of the row stays.
    virtual QCoro::Task<Result<SharedBudget>> clearBudget(QString groupId) = 0;
};

}  // namespace quillet
