#pragma once

#include <QString>

namespace quillet {

class Database;

// Repairs of values that earlier releases stored; they run at every start and
// find nothing to do once a file is clean. Each reads first and writes, in a
// transaction of its own, only what it found, so a clean file sees no write.
class LegacyDataRepairs {
public:
    // `checked`: each repair first looks whether its table (and index) is
    // there. `current`: a current file (SchemaLevel) has them all, and the
    // look-ups, which read the whole schema, are skipped.
    enum class Schema { checked, current };

    // Category icons stored as emoji become icon names.
    static void normalizeLegacyCategoryIcons(Database& database, Schema schema = Schema::checked);
    // Streak counters are recomputed after each start, so stale ones are reset.
    static void normalizeStaleStreakCounters(Database& database, Schema schema = Schema::checked);
    // Absolute receipt paths from another machine or profile become file names.
    static void normalizeLegacyImagePaths(Database& database, Schema schema = Schema::checked);
    // The rows that repair looks at, as SQL.
    static const QString& legacyReceiptPathCondition();
};

}  // namespace quillet
