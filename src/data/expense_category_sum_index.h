#pragma once

#include <QString>

namespace quillet {

class Database;

// A local index of the expenses that bucket sums count (live and counted in
// the budget), by category, date and id, holding every column those sums
// read: a sum of one category over a date span walks one run of it, adding
// the rows in the order the date index gives them. SQLite keeps it on
// every write; it is never synchronised.
class ExpenseCategorySumIndex {
public:
    static const QString& name();
    // The rows it holds, over the columns of `expenses`. A query uses the
    // index only when its WHERE repeats this text.
    static const QString& countedRowCondition();

    // Creates the index when it is missing.
    static void ensure(Database& database);
};

}  // namespace quillet
