#pragma once

#include "features/budget/domain/budget_period_settings_entity.h"

#include <QList>

#include <memory>

namespace quillet {

class BudgetSettingsReadMemo;

// The rows of `budget_period_settings` on the shared connection. Database
// errors reach the caller; pushes run without being awaited.
class BudgetPeriodSettingsDataSource {
public:
    BudgetPeriodSettingsDataSource();

    // The live rows, by effective date then creation time. A row that
    // cannot be read (a phone's row without id or effective date) is
    // skipped with a log line rather than hiding every other row.
    QList<BudgetPeriodSettingsEntity> getAllAsc();
    // The row of getAllAsc in effect at `instant`, as
    // BudgetPeriodSettingsTimeline chooses it; only that row is read whole.
    std::optional<BudgetPeriodSettingsEntity> getAt(const QDateTime& instant);
    // Inserts the row dirty (creation time now unless set) and pushes it.
    void insert(const BudgetPeriodSettingsEntity& settings);
    // Soft-deletes every live row effective at or after `from` (compared as
    // text) and pushes each deletion; returns how many.
    int softDeleteFrom(const QDateTime& from);

private:
    // The last whole read, given again while the stored rows stay the same.
    std::shared_ptr<BudgetSettingsReadMemo> _memo;
};

}  // namespace quillet
