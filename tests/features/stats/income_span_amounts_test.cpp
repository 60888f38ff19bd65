/*
 * Checks that reading a span of income amounts again queries just the months that writes have
 * touched and still gives what a fresh read gives. A single test runs a list of writes in order on
 * one database, and each case starts from the rows and the amounts the case before left. After
 * each write a statement log records the SQL of the repeated read, which is turned into day ranges
 * and compared with the expected ones. The incomes are then compared with a fresh read, for the
 * whole span and month by month.
 */
#include "stats_test_env.h"

#include "features/income/data/income_repository_impl.h"
#include "features/stats/domain/income_span_amounts.h"
#include "support/statement_log.h"

#include <QRegularExpression>

#include <functional>

namespace quillet::test {
namespace {

class IncomeSpanAmountsTest : public StatsLedgerTest {
protected:
    // Writes the row straight into the table, with the date in epoch milliseconds, the unit the
    // read's bounds are in.
    void addIncomeAt(const QString& id, double amount, const QDateTime& when) {
        db->insert(QStringLiteral("incomes"),
                   Row{{"id", id}, {"amount", amount}, {"category_id", QStringLiteral("salary")}, {"date", when.toMSecsSinceEpoch()}});
    }
    void setDate(const QString& id, const QDateTime& when) {
        db->execute(QStringLiteral("UPDATE incomes SET date = ? WHERE id = ?"), {when.toMSecsSinceEpoch(), id});
    }

    // The days of each amount read the log holds, as "first..last" of local dates.
    static QStringList daysRead(const StatementLog& log) {
        // Matches the expanded SQL, where bound values stand as plain numbers. The optional minus
        // admits moments before 1970.
        static const QRegularExpression window(QStringLiteral("date >= (-?\\d+) AND date <= (-?\\d+)"));
        QStringList reads;
        for (const QString& sql : log.expanded()) {
            // Other statements of a read are left out, so a case lists amount reads alone.
            if (!sql.startsWith(QStringLiteral("SELECT amount, category_id, date FROM incomes"))) continue;
            const QRegularExpressionMatch bounds = window.match(sql);
            const auto day = [&](int group) {
                return QDateTime::fromMSecsSinceEpoch(bounds.captured(group).toLongLong()).date().toString(Qt::ISODate);
            };
            // A read without the two bounds goes in as its full SQL, so it fails the comparison
            // visibly instead of dropping out.
            reads << (bounds.hasMatch() ? day(1) + QStringLiteral("..") + day(2) : sql);
        }
        return reads;
    }

    // January to April 2025, the year chart's span on 16 April.
    const StatsDateRange span{at(2025, 1, 1), at(2025, 4, 30, 23, 59, 59, 999)};
    // The repeated reads must go through this one instance, since amounts kept from one store are
    // not reused by another, as the end of the test shows.
    std::shared_ptr<IncomeRepository> store = std::make_shared<IncomeRepositoryImpl>();
};

// A read again keeps the months no write reached since the read before and
// reads the others, each run of them at once; whatever it reads, its incomes
// are those of a fresh read of the span, in the same order, and each month's
// are those of the month's own read.
TEST_P(IncomeSpanAmountsTest, AReadAgainReadsOnlyTheMonthsAWriteReachedAndEqualsAFreshRead) {
    // The rows sit on the edges: this one is a millisecond before the span and "after" a
    // millisecond past it, while "apr-last" is on its last millisecond and belongs to it.
    addIncomeAt("before", 1, at(2024, 12, 31, 23, 59, 59, 999));
    addIncomeAt("jan-first", 2, at(2025, 1, 1));
    addIncomeAt("jan-last", 3, at(2025, 1, 31, 23, 59, 59, 999));
    addIncomeAt("feb", 4, at(2025, 2, 10, 9));
    addIncomeAt("mar-a", 5, at(2025, 3, 15, 12));
    addIncomeAt("mar-b", 6, at(2025, 3, 15, 12));  // the same moment: the ids order them
    addIncomeAt("apr", 7, at(2025, 4, 5));
    addIncomeAt("apr-last", 8, at(2025, 4, 30, 23, 59, 59, 999));
    addIncomeAt("after", 9, at(2025, 5, 1));
    // A second connection to the same file. A write through it costs a whole read even when its
    // row lies outside the span, while such a write through db costs none.
    std::unique_ptr<Database> other = Database::open(env.databasePath());
    struct Case {
        const char* what;
        std::function<void()> write;
        QStringList reads;  // newest first
    };
    const QString whole = QStringLiteral("2025-01-01..2025-04-30");
    // Changed months that touch are read as one run and others apart: February and March give one
    // read, January and April two. The order of the cases matters: the fractional date makes a
    // read fail and leaves no months to keep, so the case after it has to read the whole span.
    const Case cases[] = {
        {"nothing written", [] {}, {}},
        {"an insert in April", [&] { addIncomeAt("apr-new", 10, at(2025, 4, 16, 14)); }, {"2025-04-01..2025-04-30"}},
        {"an insert on March's first moment", [&] { addIncomeAt("mar-first", 11, at(2025, 3, 1)); }, {"2025-03-01..2025-03-31"}},
        {"an insert on January's last moment", [&] { addIncomeAt("jan-late", 12, at(2025, 1, 31, 23, 59, 59, 999)); },
         {"2025-01-01..2025-01-31"}},
        {"an amount edited in February", [&] { db->execute(QStringLiteral("UPDATE incomes SET amount = 40 WHERE id = 'feb'")); },
         {"2025-02-01..2025-02-28"}},
        {"a soft delete in March",
         [&] { db->execute(QStringLiteral("UPDATE incomes SET deleted_at = '2025-04-16T05:30:00Z' WHERE id = 'mar-a'")); },
         {"2025-03-01..2025-03-31"}},
        {"a delete in April", [&] { db->execute(QStringLiteral("DELETE FROM incomes WHERE id = 'apr'")); }, {"2025-04-01..2025-04-30"}},
        {"an income moved from January to April", [&] { setDate("jan-first", at(2025, 4, 2)); },
         {"2025-04-01..2025-04-30", "2025-01-01..2025-01-31"}},
        {"an income moved from February to March", [&] { setDate("feb", at(2025, 3, 20)); }, {"2025-02-01..2025-03-31"}},
        {"writes outside the span",
         [&] {
             // One row goes in after the span and one before it is edited, so neither touches a
             // kept month.
             addIncomeAt("later", 13, at(2025, 6, 1));
             db->execute(QStringLiteral("UPDATE incomes SET amount = 10 WHERE id = 'before'"));
         },
         {}},
        {"another connection's write outside the span", [&] { other->execute(QStringLiteral("UPDATE incomes SET amount = 1 WHERE id = 'after'")); },
         {whole}},
        {"a schema change", [&] { db->exec(QStringLiteral("CREATE INDEX incomes_amount_test ON incomes (amount)")); }, {whole}},
        {"an income moved to a date in February that is not a whole number",
         [&] { db->execute(QStringLiteral("UPDATE incomes SET date = ? WHERE id = 'mar-b'"), {at(2025, 2, 3).toMSecsSinceEpoch() + 0.5}); },
         {"2025-02-01..2025-03-31"}},
        {"after the failed read, its date set right", [&] { setDate("mar-b", at(2025, 2, 3)); }, {whole}},
    };
    IncomeSpanAmounts amounts = IncomeSpanAmounts::read(store, span);
    ASSERT_TRUE(amounts.months);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Opened after the write, so the log holds the statements of the reading and not the write
        // itself.
        StatementLog log(*db);
        amounts = IncomeSpanAmounts::readAgain(store, span, amounts);
        // Checked before the fresh read, whose own statement would otherwise be in this log too.
        EXPECT_EQ(daysRead(log), c.reads);
        const Result<QList<Income>> fresh = store->getAmountsByDateRange(span.start, span.end);
        ASSERT_EQ(amounts.months.has_value(), fresh.isSuccess());
        // After a failed read there are no incomes to compare, but the empty amounts still go into
        // the next case.
        if (!amounts.months) continue;
        // Comparing the lists also checks the order, including that of incomes at the same moment.
        EXPECT_EQ(amounts.within(amounts.fromMs, amounts.toMs), fresh.value());
        for (const IncomeSpanAmounts::Month& month : *amounts.months)
            EXPECT_EQ(month.incomes, store->getAmountsByDateRange(QDateTime::fromMSecsSinceEpoch(month.fromMs),
                                                                  QDateTime::fromMSecsSinceEpoch(month.toMs))
                                         .value());
    }
    // A read of another store reads the span whole.
    StatementLog log(*db);
    // The rows are the same and only the store instance differs, so nothing kept may be used.
    const IncomeSpanAmounts elsewhere = IncomeSpanAmounts::readAgain(std::make_shared<IncomeRepositoryImpl>(), span, amounts);
    EXPECT_EQ(daysRead(log), QStringList{whole});
    EXPECT_EQ(elsewhere.within(elsewhere.fromMs, elsewhere.toMs), amounts.within(amounts.fromMs, amounts.toMs));
}

// Month bounds are local midnights, so the cases run in each of the listed zones.
INSTANTIATE_TEST_SUITE_P(Zones, IncomeSpanAmountsTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
