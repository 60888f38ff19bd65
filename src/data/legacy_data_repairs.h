#pragma once

#include <QString>

namespace quillet {

class Database;

// Repairs of values that earlier releases stored; they run at every start and
// find nothing to do once a file is clean.
class LegacyDataRepairs {
public:
    // Category icons stored as emoji become icon names.
    static void normalizeLegacyCategoryIcons(Database& database);
    // Streak counters are recomputed after each start, so stale ones are reset.
    static void normalizeStaleStreakCounters(Database& database);
    // Absolute receipt paths from another machine or profile become file names.
    static void normalizeLegacyImagePaths(Database& database);
    // The rows that repair looks at, as SQL.
    static const QString& legacyReceiptPathCondition();
};

}  // namespace quillet
