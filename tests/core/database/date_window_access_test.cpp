/*
 * Checks when a date window is read by scanning the table and when through the date index, and
 * that the SQL hint agrees with that choice.
 */
#include "core/database/date_window_access.h"

#include "core/database/database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quillet;

TEST(DateWindowAccessTest, ATableScanOnlyForAWindowOfAtLeastAQuarterOfTheRows) {
    test::TempDir dir;
    auto db = Database::open(dir.file(QStringLiteral("window.db")));
    db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, date INTEGER); CREATE INDEX t_date ON t (date)"));
    const QString table = QStringLiteral("t");
    EXPECT_FALSE(DateWindowAccess::prefersTableScan(*db, table, 0, 1000));  // nothing stored
    db->transaction([&] {
        for (int day = 0; day < 100; ++day) db->execute(QStringLiteral("INSERT INTO t (date) VALUES (?)"), {day * 10});
    });
    struct Case {
        qint64 start, end;
        bool scan;
    };
    // The dates run from 0 to 990 in steps of ten. The window from 0 to 250 holds 25 of the 100
    // rows, just a quarter, and scans; the one to 240 holds 24 and keeps the index.
    const Case cases[] = {{0, 250, true}, {0, 240, false}, {750, 1000, true}, {-100, 100000, true}, {500, 500, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DateWindowAccess::prefersTableScan(*db, table, c.start, c.end), c.scan) << c.start << ".." << c.end;
        EXPECT_EQ(DateWindowAccess::indexHint(*db, table, c.start, c.end), c.scan ? QStringLiteral(" NOT INDEXED") : QString());
    }
    // Removed rows leave the row ids behind: the estimate keeps the index.
    db->execute(QStringLiteral("DELETE FROM t WHERE id < 90"));
    // Eleven rows are left, with ids 90 to 100: few against a highest id of 100.
    EXPECT_FALSE(DateWindowAccess::prefersTableScan(*db, table, 0, 100000));
    EXPECT_THROW(DateWindowAccess::prefersTableScan(*db, QStringLiteral("t; DROP TABLE t"), 0, 1), std::exception);
}
