#pragma once

#include <QString>

namespace quillet {

class Database;

// A local index of the expenses the budget sum in SQL cannot judge as the
// row loop does (a column of another type, or an amount of 2^52 or more).
// A healthy ledger has none, so the index stays empty and the sum asks it
// whether a window holds such a row without reading the window twice.
// SQLite keeps it on every write; it is never synchronised.
class ExpenseBudgetCheckIndex {
public:
    // The condition of those rows, over the columns of `expenses`. A query
    // uses the index only when it repeats this text exactly.
    static const QString& loopRowCondition();

    // Creates the index when it is missing.
    static void ensure(Database& database);
};

}  // namespace quillet
