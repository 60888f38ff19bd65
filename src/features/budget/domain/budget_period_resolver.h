#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_period_settings_entity.h"

#include <QList>

#include <optional>

namespace quillet {

// Picks, from the stored period settings, the row in effect at an instant.
// Pure and stateless.
class BudgetPeriodResolver {
public:
    // Among the rows whose effective day has begun by `instant`, the one
    // written last (by `createdAt`; a row with one beats a row without),
    // then the later `effectiveFrom`; a full tie keeps the row met first.
    // For many instants over the same rows, keep a BudgetPeriodSettingsTimeline.
    static std::optional<BudgetPeriodSettingsEntity> settingsAt(const QDateTime& instant,
                                                                 const QList<BudgetPeriodSettingsEntity>& rows);
    static BudgetCycle cycleContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth);
};

}  // namespace quillet
