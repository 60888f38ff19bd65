#pragma once

#include "core/time/instant.h"
#include "features/shared_ledger/data/shared_category_budget_history_values.h"

#include <QString>

#include <vector>

namespace quillet {

class Database;

// The local mirror `shared_category_budget_history` of one group's backend
// snapshot, read up to the end of a day.
class SharedCategoryBudgetHistoryMirror {
public:
    // Replaces each row of the snapshot read for `groupId` as it came,
    // through the rules of SharedMirrorGuard: the mirror's cloud id is unique
    // across groups, and a row another group holds is skipped with one log
    // line. A row the mirror already holds as it came is left alone (a
    // replace would only move it to a new local id).
    static void upsert(Database& db, const QString& groupId,
                       const std::vector<SharedCategoryBudgetHistoryValues>& snapshot);

    // Hides the group's clean, keyed, live rows up to `dayEnd` whose cloud
    // id the snapshot no longer has live; with nothing live in it, the
    // key-less ones too.
    static void hideMissing(Database& db, const QString& groupId, const Instant& dayEnd,
                            const std::vector<SharedCategoryBudgetHistoryValues>& snapshot);
};

}  // namespace quillet
