#pragma once

#include <QString>

namespace quillet {

class Database;

// How a read of the rows of a date window should reach a table with an
// index on its "date" column. Through the index, each row costs a visit to
// its table page, and the rows of a window lie on those pages in date order,
// so a window that holds a large share of the table reads every page many
// times over; straight through the table reads each page once.
class DateWindowAccess {
public:
    // Whether the window [startMs, endMs) holds so much of `table` that a
    // read straight through the table is the faster one. Looks at the index
    // only, and stops counting once the answer is known.
    static bool prefersTableScan(Database& database, const QString& table, qint64 startMs, qint64 endMs);
    // " NOT INDEXED" when the table scan is the faster read, else nothing:
    // placed after the table's name in the FROM clause.
    static QString indexHint(Database& database, const QString& table, qint64 startMs, qint64 endMs);
};

}  // namespace quillet
