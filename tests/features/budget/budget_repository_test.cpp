/*
 * Checks how the budget repository reads and writes budgets, their history and the period
 * settings, against rows put straight into a test database. The first tests derive cycles and
 * amounts from the history, the next ones cover what a write stamps, replaces or adds. The later
 * ones hold the fast typed reads against slower references: the row readers' fromMap, and the
 * resolver run over the full list of settings. Since two readers could be wrong in the same way,
 * these tests also spell out some answers by hand. The last test runs without an open database.
 */
#include "features/budget/data/budget_history_data_source.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_period_resolver.h"

#include "models/row_values.h"

#include "budget_test_env.h"
#include "support/log_capture.h"
#include "support/scoped_time_zone.h"

#include <random>

namespace quillet {
namespace {

using test::at;
using test::lastMoment;

class BudgetRepositoryTest : public test::BudgetDatabaseTest {
protected:
    // Writes past the repository, so a test can choose the creation time freely, even text that is
    // no time.
    void addHistory(qint64 budget, int startDay, const QString& createdAt, bool lastDay = false) {
        db->insert(QStringLiteral("budget_history"), Row{{"budget", budget}, {"start_day", startDay},
                                                         {"use_last_day_of_month", lastDay ? 1 : 0}, {"created_at", createdAt}});
    }
    // Adds a row and leaves earlier ones in place. The amount and start day need not agree with
    // the history, which some tests rely on to tell the two sources apart.
    void addBudget(qint64 amount, int startDay, const QString& createdAt) {
        db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", amount}, {"start_day", startDay}, {"created_at", createdAt},
                                                  {"updated_at", createdAt}});
    }
    // Reduces cycles to their start and end so that a whole list can be compared at once. The
    // start day is lost here, so a test that cares about it must check it separately.
    static QList<QPair<QDateTime, QDateTime>> spans(const QList<BudgetCycle>& cycles) {
        QList<QPair<QDateTime, QDateTime>> out;
        for (const BudgetCycle& c : cycles) out.append({c.start, c.end});
        return out;
    }
    // Both ends are inclusive: from the start of the first day to the last moment of the last one.
    static QPair<QDateTime, QDateTime> span(QDate first, QDate last) { return {first.startOfDay(), lastMoment(last)}; }

    // Settings rows of every kind the phone may leave, as SQL values for (id,
    // rollover_enabled, included_category_ids, daily_seed_amount,
    // effective_from, created_at), and one deleted row. Six have no readable
    // id or effective date.
    void insertAwkwardSettingsRows() {
        // The fifteen rows cover wrong types, broken JSON, bytes that are not UTF-8, fractions,
        // zones and clock changes. The twins share an effective date and are inserted with the
        // later creation time first, so a read that forgets the second sort key returns them the
        // wrong way round. Tests count nine readable rows, so a row added here changes their
        // numbers.
        const char* const cases[] = {
            "'plain', 1, '[\"food\",\"cafe\"]', 20000, '2025-01-01T00:00:00.000', '2025-01-01T09:30:00.123456'",
            "'blank sep', 0, '[]', NULL, '2025-01-02 08:00:00', NULL",
            "'zoned', 1, '[\"a\", 5, \"a\"]', 3.0, '2025-01-03T00:00:00Z', '2025-01-03T00:00:00+09:00'",
            "'real seed', 1.5, 'null', 2.7, '2025-01-04T00:00:00.000', 'not a time'",
            "'text seed', 'yes', '[\"a\", ', '5', '2025-01-05T00:00:00.000', x'01'",
            "'word seed', 2, 7, 'many', '2025-01-06T00:00:00.000', 17",
            "'dst gap', 1, '{\"a\":1}', -4, '2025-03-09T02:30:00.000', '2025-11-02T01:30:00.000'",
            "'twin b', 0, NULL, 0, '2025-01-07T00:00:00.000', '2025-01-07T00:00:02.000'",
            "'twin a', 0, NULL, 0, '2025-01-07T00:00:00.000', '2025-01-07T00:00:01.000'",
            "'broken utf8', 0, CAST(x'5b2261ff225d' AS TEXT), 1, CAST(x'323032352dff' AS TEXT), NULL",
            "'soon', 0, NULL, 1, 'soon', NULL",
            "'numeric from', 0, NULL, 1, 1700000000, NULL",
            "'blob from', 0, NULL, 1, x'00', NULL",
            "NULL, 0, NULL, 1, '2025-01-08T00:00:00.000', NULL",
            "x'0102', 0, NULL, 1, '2025-01-09T00:00:00.000', NULL",
        };
        // The values are pasted in as SQL text because several are expressions, such as blob
        // literals and casts, which bound parameters could not carry as written.
        for (const char* values : cases) {
            db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, rollover_enabled, included_category_ids, "
                                       "daily_seed_amount, effective_from, created_at) VALUES (%1)")
                            .arg(QString::fromUtf8(values)));
        }
        // Its id and date are readable, so nothing but deleted_at keeps this row out of the
        // results.
        db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from, deleted_at) "
                                   "VALUES ('gone', '2025-01-01T00:00:00.000', '2025-02-01T00:00:00.000')"));
    }
};

// A change of start day applies to the whole cycle that holds the day of the change. On 10 March
// the new day 25 gives a cycle from 25 February to 24 March, so the February cycle begun under day
// 1 is cut short on the 24th. The list begins with the cycle holding the earliest expense, 20
// December, which lies before the first history row and still uses its start day 1.
TEST_F(BudgetRepositoryTest, PickerGivesTheFiveCyclesOfTheWorkedExample) {
    addHistory(500000, 1, "2025-01-05T10:00:00.000");
    addHistory(600000, 25, "2025-03-10T09:00:00.000");
    addHistory(650000, 25, "2025-03-10T21:00:00.000");
    addBudget(650000, 25, "2025-01-05T10:00:00.000");
    BudgetRepositoryImpl repository([] { return std::optional<QDateTime>(at(2024, 12, 20)); });

    const Result<QList<BudgetCycle>> cycles = repository.listAllCyclesForPicker(at(2025, 4, 15));
    ASSERT_TRUE(cycles.isSuccess()) << cycles.message().toStdString();
    EXPECT_EQ(spans(cycles.value()), (QList<QPair<QDateTime, QDateTime>>{
                                         span({2024, 12, 1}, {2024, 12, 31}),
                                         span({2025, 1, 1}, {2025, 1, 31}),
                                         span({2025, 2, 1}, {2025, 2, 24}),
                                         span({2025, 2, 25}, {2025, 3, 24}),
                                         span({2025, 3, 25}, {2025, 4, 24}),
                                     }));
    // Cycles must meet without gap or overlap: one millisecond after an end is the next start.
    // Writing i + 1 < size keeps the loop from running on an empty list.
    for (int i = 0; i + 1 < cycles.value().size(); ++i)
        EXPECT_EQ(cycles.value()[i].end.addMSecs(1), cycles.value()[i + 1].start);
    // The shortened cycle keeps the start day it began under; the new day shows from the next
    // cycle on.
    EXPECT_EQ(cycles.value()[2].startDay, 1);
    EXPECT_EQ(cycles.value()[3].startDay, 25);
}

// The change of 10 March to day 25 would open a cycle on 25 February. The change a day later to
// day 20 opens one on 20 February, which is earlier, so the segment between them disappears and
// the day 1 segment is cut on 19 February instead.
TEST_F(BudgetRepositoryTest, PickerCutsAtTheLastChangeOfADayAndReachesBackOverEarlierSegments) {
    addHistory(500000, 1, "2025-01-05T10:00:00.000");
    addHistory(600000, 25, "2025-03-10T09:00:00.000");
    addHistory(650000, 20, "2025-03-11T09:00:00.000");
    addHistory(650000, 25, "2025-03-11T08:00:00.000");  // same day, earlier: the 09:00 row wins
    addBudget(650000, 20, "2025-01-05T10:00:00.000");
    BudgetRepositoryImpl repository([] { return std::optional<QDateTime>(at(2025, 1, 10)); });

    const QList<BudgetCycle> cycles = repository.listAllCyclesForPicker(at(2025, 4, 15)).value();
    EXPECT_EQ(spans(cycles), (QList<QPair<QDateTime, QDateTime>>{
                                 span({2025, 1, 1}, {2025, 1, 31}),
                                 span({2025, 2, 1}, {2025, 2, 19}),
                                 span({2025, 2, 20}, {2025, 3, 19}),
                                 span({2025, 3, 20}, {2025, 4, 19}),
                             }));
}

// Without history the start day comes from the budget record, or is 1 when there is none. With day
// 25 an expense on 20 January falls in the cycle from 25 December, which gives four cycles up to
// the one from 25 March. The last case shows that the reach is limited: an expense in 2000 brings
// the list back only to April 2006, 19 years of 12 cycles plus the current one, 229 in all.
TEST_F(BudgetRepositoryTest, PickerWithoutHistory) {
    struct Case {
        const char* label;
        bool withBudget;
        std::optional<QDateTime> earliest;
        QDate firstStart;
        int count;
    };
    const Case cases[] = {
        {"nothing at all", false, std::nullopt, {2025, 4, 1}, 1},
        {"an expense before", false, at(2025, 1, 20), {2025, 1, 1}, 4},
        {"a record with start day 25", true, at(2025, 1, 20), {2024, 12, 25}, 4},
        {"an expense 25 years back", false, at(2000, 6, 1), {2006, 4, 1}, 229},
    };
    for (const Case& c : cases) {
        // The cases share one database, so a record left by an earlier case would decide the start
        // day of the next.
        db->execute(QStringLiteral("DELETE FROM budgets"));
        if (c.withBudget) addBudget(500000, 25, "2025-01-01T00:00:00.000");
        const std::optional<QDateTime> earliest = c.earliest;
        BudgetRepositoryImpl repository([earliest] { return earliest; });
        const QList<BudgetCycle> cycles = repository.listAllCyclesForPicker(at(2025, 4, 15)).value();
        ASSERT_FALSE(cycles.isEmpty()) << c.label;
        EXPECT_EQ(cycles.first().start, c.firstStart.startOfDay()) << c.label;
        EXPECT_EQ(cycles.size(), c.count) << c.label;
        EXPECT_TRUE(cycles.last().contains(at(2025, 4, 15))) << c.label;
    }
}

TEST_F(BudgetRepositoryTest, PickerFilterFollowsTheEarliestExpense) {
    addHistory(500000, 1, "2024-01-05T10:00:00.000");
    addBudget(500000, 1, "2024-01-05T10:00:00.000");
    // No counted expense: only the current cycle stays.
    BudgetRepositoryImpl none([] { return std::optional<QDateTime>(); });
    // An empty answer from the callback differs from a failing one: it leaves out the past cycles,
    // although the history goes back to 2024.
    EXPECT_EQ(none.listAllCyclesForPicker(at(2025, 4, 15)).value().size(), 1);
    // A failing callback filters nothing: back to January 2019 (five years before the first change).
    BudgetRepositoryImpl failing([]() -> std::optional<QDateTime> { throw std::runtime_error("expenses unreadable"); });
    const QList<BudgetCycle> all = failing.listAllCyclesForPicker(at(2025, 4, 15)).value();
    EXPECT_EQ(all.first().start, QDate(2019, 1, 1).startOfDay());
    // January 2019 to April 2025 is six years of 12 cycles and four more, 76.
    EXPECT_EQ(all.size(), 76);
}

TEST_F(BudgetRepositoryTest, BudgetForCycleFollowsHistoryThenWhenBudgetingBegan) {
    addHistory(400000, 1, "2025-01-05T18:00:00.000");
    addHistory(500000, 1, "2025-03-10T18:00:00.000");
    // This amount appears in no history row, so a result of 550000 can only have come from the
    // current record.
    addBudget(550000, 1, "2025-01-05T18:00:00.000");
    BudgetRepositoryImpl repository;
    const QDateTime now = at(2025, 4, 15);
    struct Case { QDateTime inCycle; qint64 want; };
    const Case cases[] = {
        {at(2025, 4, 2), 550000},   // holds now: the current amount
        {at(2025, 3, 2), 500000},   // ended after the March change
        {at(2025, 2, 2), 400000},
        {at(2025, 1, 2), 400000},   // the January change falls inside it
        {at(2024, 12, 2), 0},       // before budgeting began
    };
    // For a finished cycle the last change made by its end decides. March ends after the change of
    // the 10th and so gets 500000 as a whole, though its first days were lived under 400000.
    // December ends before the first change and gets 0.
    for (const Case& c : cases) {
        const BudgetCycle cycle = BudgetCycleService::cycleContaining(c.inCycle, 1);
        EXPECT_EQ(repository.getBudgetForCycle(cycle, now).value(), c.want) << c.inCycle.toString().toStdString();
    }
    // The month variant takes no time argument; February has to agree with the cycle variant
    // above.
    EXPECT_EQ(repository.getBudgetForMonth(2025, 2).value(), 400000);
    EXPECT_EQ(repository.getBudgetForMonth(2024, 11).value(), 0);
}

TEST_F(BudgetRepositoryTest, CycleForMonthUsesTheCurrentStartDay) {
    BudgetRepositoryImpl repository;
    // No budget record exists yet, so the start day falls back to 1.
    EXPECT_EQ(repository.getCycleForMonth(2025, 5).value().start, QDate(2025, 5, 1).startOfDay());
    addBudget(500000, 31, "2025-01-01T00:00:00.000");
    // Day 31 does not exist in February, so that cycle begins on the month's last day, and the
    // next one begins on 31 March. The end is therefore 30 March.
    EXPECT_EQ(repository.getCycleForMonth(2025, 2).value().end, lastMoment({2025, 3, 30}));
    db->execute(QStringLiteral("UPDATE budgets SET start_day = 25, use_last_day_of_month = 1"));
    // The last-day flag overrules the stored start day 25: April's cycle begins on the 30th.
    EXPECT_EQ(repository.getCycleForMonth(2025, 4).value().start, QDate(2025, 4, 30).startOfDay());
    // 15 April lies before that start, so it still belongs to the cycle that began on 31 March.
    EXPECT_EQ(repository.getCycleAt(at(2025, 4, 15)).value().start, QDate(2025, 3, 31).startOfDay());
}

// A history row is due when the amount, the start day or the last-day flag changes, and not for
// other fields. The budget row itself must be marked dirty by each update, income alone included.
TEST_F(BudgetRepositoryTest, WritesStampDirtyRowsAndHistoryOnlyWhenTheBudgetOrCycleChanges) {
    BudgetRepositoryImpl repository;
    ASSERT_TRUE(repository.save(BudgetEntity{.monthlyBudget = 500000, .income = 3000000, .startDay = 25}).isSuccess());
    const BudgetEntity saved = *repository.getCurrent().value();
    // The saved entity carried no creation time; the repository filled it in from the test clock.
    EXPECT_EQ(saved.createdAt, at(2025, 4, 15));
    const auto historyCount = [&] { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_history")).toInt(); };
    EXPECT_EQ(historyCount(), 1);

    struct Step { const char* label; BudgetEntity change; int historyAfter; };
    // Each change builds on the one before, so each update differs from the stored row in a single
    // respect. Built from the first saved copy, the later ones would also undo earlier steps.
    BudgetEntity incomeOnly = saved;
    incomeOnly.income = 3500000;
    BudgetEntity flagOnly = incomeOnly;
    flagOnly.useLastDayOfMonth = true;
    BudgetEntity amount = flagOnly.withMonthlyBudget(600000);
    const Step steps[] = {{"income only", incomeOnly, 1}, {"flag only", flagOnly, 2}, {"amount", amount, 3}};
    for (const Step& step : steps) {
        // The mark is cleared first, so the 1 found below must come from this update and not from
        // the save.
        db->execute(QStringLiteral("UPDATE budgets SET is_dirty = 0"));
        ASSERT_TRUE(repository.update(step.change).isSuccess()) << step.label;
        EXPECT_EQ(historyCount(), step.historyAfter) << step.label;
        EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM budgets")).toInt(), 1) << step.label;
    }
    // The loop resets the mark on budgets alone, so the history row from the first save still
    // counts: one from it and two from the updates.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_history WHERE is_dirty = 1 AND updated_at IS NOT NULL")).toInt(), 3);

    // Clearing keeps the record and empties its amount, and the history notes this as a budget of
    // 0. The second clear changes nothing and so adds no row: 1 + 2 + 1 = 4.
    ASSERT_TRUE(repository.clearBudget().isSuccess());
    EXPECT_EQ(repository.getCurrent().value()->monthlyBudget, std::nullopt);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT budget FROM budget_history ORDER BY id DESC LIMIT 1")).toInt(), 0);
    ASSERT_TRUE(repository.clearBudget().isSuccess());
    EXPECT_EQ(historyCount(), 4);

    // The two failures are kept apart: an entity without an id, and an id that matches no row.
    EXPECT_EQ(repository.update(BudgetEntity{}).message(), QStringLiteral("Budget ID is required"));
    EXPECT_EQ(repository.update(BudgetEntity{.id = 999}).message(), QStringLiteral("Budget not found for update"));
}

// Saving c with b's effective date takes b out of the list, while a, which starts earlier, stays.
// The replaced row is kept in the table with deleted_at set.
TEST_F(BudgetRepositoryTest, SavedPeriodSettingsReplaceTheRowsFromTheirDateOn) {
    BudgetRepositoryImpl repository;
    const auto make = [](const QString& id, QDateTime from) {
        BudgetPeriodSettingsEntity s;
        s.id = id;
        s.effectiveFrom = from;
        s.dailySeedAmount = 10000;
        return s;
    };
    ASSERT_TRUE(repository.savePeriodSettings(make("a", at(2025, 3, 1, 0))).isSuccess());
    ASSERT_TRUE(repository.savePeriodSettings(make("b", at(2025, 4, 1, 0))).isSuccess());
    ASSERT_TRUE(repository.savePeriodSettings(make("c", at(2025, 4, 1, 0))).isSuccess());
    const QList<BudgetPeriodSettingsEntity> rows = repository.getPeriodSettingsAsc().value();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, QStringLiteral("a"));
    EXPECT_EQ(rows[1].id, QStringLiteral("c"));
    // The helper leaves the creation time unset, so this value was stamped by the repository.
    EXPECT_EQ(rows[1].createdAt, at(2025, 4, 15));
    // The deletion is itself a change to the row, so b must be dirty as well as deleted.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM budget_period_settings WHERE id = 'b' AND deleted_at IS NOT NULL")).toInt(), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_period_settings WHERE is_dirty = 1")).toInt(), 3);
}

TEST_F(BudgetRepositoryTest, MalformedRowsFromThePhoneAreSkippedNotThrown) {
    test::LogCapture logs;
    addHistory(500000, 1, "2025-01-05T10:00:00.000");
    // If this row were used, or stopped the read, the amount for March below would not be 500000.
    addHistory(600000, 1, "not a time");
    db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from) VALUES ('bad', 'soon')"));
    db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from, daily_seed_amount) "
                               "VALUES ('good', '2025-01-01T00:00:00.000', 5000)"));
    addBudget(500000, 1, "2025-01-05T10:00:00.000");
    BudgetRepositoryImpl repository;
    const Result<QList<BudgetPeriodSettingsEntity>> settings = repository.getPeriodSettingsAsc();
    // One bad row must not cost the others: the read succeeds and leaves out only the row it
    // cannot use.
    ASSERT_TRUE(settings.isSuccess());
    ASSERT_EQ(settings.value().size(), 1);
    EXPECT_EQ(settings.value()[0].id, QStringLiteral("good"));
    EXPECT_TRUE(repository.listAllCyclesForPicker(at(2025, 4, 15)).isSuccess());
    EXPECT_EQ(repository.getBudgetForMonth(2025, 3).value(), 500000);
    EXPECT_TRUE(logs.contains(QStringLiteral("skipped unreadable row")));
}

// The typed read gives what the row reader gives for every kind of stored
// value, the phone's odd ones included: same rows, same order, same fields.
TEST_F(BudgetRepositoryTest, TypedSettingsReadGivesWhatTheRowReaderGives) {
    insertAwkwardSettingsRows();
    // The expected list comes from the generic reader over the same rows in the same order. A row
    // it rejects with RecordFormatError is dropped, as the repository should drop it.
    QList<BudgetPeriodSettingsEntity> want;
    for (const Row& row : db->query(QStringLiteral(
             "SELECT id, rollover_enabled, included_category_ids, daily_seed_amount, effective_from, created_at "
             "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from ASC, created_at ASC"))) {
        try {
            want.append(BudgetPeriodSettingsEntity::fromMap(row));
        } catch (const RecordFormatError&) {
        }
    }
    // Capturing starts after the expected list is built, so the message checked at the end comes
    // from the repository's read.
    test::LogCapture logs;
    BudgetRepositoryImpl repository;
    const QList<BudgetPeriodSettingsEntity> got = repository.getPeriodSettingsAsc().value();
    // These stop the test on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(got.size(), 9);  // six rows have no readable id or effective date
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].id.toStdString());
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(got[i].rolloverEnabled, want[i].rolloverEnabled);
        EXPECT_EQ(got[i].includedCategoryIds, want[i].includedCategoryIds);
        EXPECT_EQ(got[i].dailySeedAmount, want[i].dailySeedAmount);
        EXPECT_EQ(got[i].effectiveFrom, want[i].effectiveFrom);
        // Equality of QDateTime compares instants, so a UTC time and a local time can be equal.
        // The time spec is compared separately to catch a reader that loses the zone.
        EXPECT_EQ(got[i].effectiveFrom.timeSpec(), want[i].effectiveFrom.timeSpec());
        EXPECT_EQ(got[i].createdAt, want[i].createdAt);
    }
    // A few answers spelled out, so both readers cannot drift together.
    const auto find = [&got](const char* id) {
        for (const BudgetPeriodSettingsEntity& s : got)
            if (s.id == QLatin1String(id)) return s;
        // Records a failure and returns an empty entity, so the checks that follow can still run.
        ADD_FAILURE() << id;
        return BudgetPeriodSettingsEntity{};
    };
    // A fractional seed is cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(find("real seed").dailySeedAmount, 2);
    // A stored 1.5 is not taken as true.
    EXPECT_FALSE(find("real seed").rolloverEnabled);
    EXPECT_EQ(find("real seed").createdAt, std::nullopt);
    EXPECT_EQ(find("text seed").dailySeedAmount, 5);
    // A seed that is not a number leaves the field empty and does not cost the whole row.
    EXPECT_EQ(find("word seed").dailySeedAmount, std::nullopt);
    // From [\"a\", 5, \"a\"] the number is dropped and the repeated id kept once.
    EXPECT_EQ(find("zoned").includedCategoryIds, QStringList{"a"});
    // Of .123456 the first three digits remain, as QTime holds milliseconds.
    EXPECT_EQ(find("plain").createdAt, QDateTime(QDate(2025, 1, 1), QTime(9, 30, 0, 123)));
    EXPECT_EQ(find("blank sep").effectiveFrom, QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    EXPECT_EQ(find("twin a").createdAt, QDateTime(QDate(2025, 1, 7), QTime(0, 0, 1)));
    for (const char* skipped : {"soon", "blob from"})
        for (const BudgetPeriodSettingsEntity& s : got) EXPECT_NE(s.id, QLatin1String(skipped));
    EXPECT_TRUE(logs.contains(QStringLiteral("skipped unreadable row soon")));
}

// The row in effect, read alone, is the row the resolver picks from all of
// them: before, on and between the rows' days, across New York's clock
// changes, and for ties broken by creation time or by order.
TEST_F(BudgetRepositoryTest, TheSettingsInEffectAreTheResolversPickFromAllRows) {
    // The zone must be set before any time is read, since times stored without a zone take their
    // meaning from it. In New York 02:30 on 9 March 2025 does not exist, and 01:30 on 2 November
    // happens twice.
    test::ScopedTimeZone zone("America/New_York");
    insertAwkwardSettingsRows();
    // The first two rows tie on both dates, so order alone can decide between them. The third has
    // no creation time, which tests how such a row ranks against dated ones.
    db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from, created_at) VALUES "
                               "('late first', '2025-11-02T00:00:00.000', '2025-11-02T01:30:00.000'), "
                               "('late second', '2025-11-02T00:00:00.000', '2025-11-02T01:30:00.000'), "
                               "('undated later', '2025-11-01T23:00:00.000', NULL)"));
    BudgetRepositoryImpl repository;
    const QList<BudgetPeriodSettingsEntity> all = repository.getPeriodSettingsAsc().value();
    // The instants sit at the edges: a millisecond before the first day, a minute before and
    // exactly on the row of 08:00, between the creation times of the twins, around the missing
    // hour and in the repeated one. The last is an invalid time, on which both ways must agree
    // too.
    const QDateTime instants[] = {
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), QDate(2025, 1, 1).startOfDay(),
        QDateTime(QDate(2025, 1, 2), QTime(7, 59)), QDateTime(QDate(2025, 1, 2), QTime(8, 0)),
        QDateTime(QDate(2025, 1, 3), QTime(12, 0)), QDateTime(QDate(2025, 1, 7), QTime(0, 0, 1, 500)),
        QDateTime(QDate(2025, 1, 9), QTime(12, 0)), QDateTime(QDate(2025, 3, 9), QTime(1, 59)),
        QDateTime(QDate(2025, 3, 9), QTime(3, 0)), QDateTime(QDate(2025, 11, 1), QTime(23, 30)),
        QDateTime(QDate(2025, 11, 2), QTime(1, 30)), QDateTime(QDate(2025, 11, 2), QTime(23, 0)),
        QDateTime(QDate(2026, 6, 1), QTime(12, 0)), QDateTime(),
    };
    test::LogCapture logs;
    for (const QDateTime& instant : instants) {
        SCOPED_TRACE(instant.toString(Qt::ISODateWithMs).toStdString());
        const std::optional<BudgetPeriodSettingsEntity> want = BudgetPeriodResolver::settingsAt(instant, all);
        const Result<std::optional<BudgetPeriodSettingsEntity>> got = repository.getPeriodSettingsAt(instant);
        ASSERT_TRUE(got.isSuccess()) << got.message().toStdString();
        EXPECT_EQ(got.value(), want);
        // The rows that tie differ in nothing but their id, so the id is compared on its own as
        // well.
        if (got.value() && want) EXPECT_EQ(got.value()->id, want->id);
    }
    // Spelled out, so that both cannot drift together.
    EXPECT_EQ(repository.getPeriodSettingsAt(QDate(2024, 12, 31).startOfDay()).value(), std::nullopt);
    // Both twins are in effect by 09:00, and twin b wins because it was created a second later.
    EXPECT_EQ(repository.getPeriodSettingsAt(QDateTime(QDate(2025, 1, 7), QTime(9, 0))).value()->id, QStringLiteral("twin b"));
    // A later effective date does not win by itself. The row undated later has been in effect
    // since 23:00 but has no creation time, and dst gap, effective since March and created on 2
    // November, is picked over it.
    EXPECT_EQ(repository.getPeriodSettingsAt(QDateTime(QDate(2025, 11, 1), QTime(23, 30))).value()->id, QStringLiteral("dst gap"));
    // The rows no read can use are still named in the log.
    EXPECT_TRUE(logs.contains(QStringLiteral("skipped unreadable row soon")));
}

// Rows spread over seventeen years, some a few days apart and some written
// in the same hour: the row in effect is still the resolver's pick, in
// zones with clock changes, a skipped day (Apia, 30 December 2011) and a
// half-hour change (Lord Howe), and with times written with a zone.
TEST_F(BudgetRepositoryTest, TheSettingsInEffectOverYearsOfRowsAreTheResolversPick) {
    const char* const zones[] = {"America/New_York", "Pacific/Apia", "Australia/Lord_Howe", "America/Sao_Paulo"};
    for (const char* zoneName : zones) {
        SCOPED_TRACE(zoneName);
        test::ScopedTimeZone zone(zoneName);
        // The zones share one table, so rows written under the previous zone must go first.
        db->execute(QStringLiteral("DELETE FROM budget_period_settings"));
        // A fixed seed gives the same number sequence in each zone and on each run, so a failure
        // can be repeated.
        std::mt19937 random(20261217);
        QList<QDateTime> instants;
        QDateTime effective(QDate(2009, 1, 1), QTime(0, 0));
        for (int i = 0; i < 150; ++i) {
            // Mostly months apart, now and then the same day or a few days on.
            const int step = int(random() % 4) == 0 ? int(random() % 4) : 20 + int(random() % 60);
            // Times fall on quarter hours, which lets some of them land inside or next to a clock
            // change.
            effective = QDateTime(effective.date().addDays(step), QTime(int(random() % 24), int(random() % 4) * 15));
            // Pins one row to the last evening before the day Apia skipped, wherever the walk had
            // got to; later rows go on from here.
            if (i == 70) effective = QDateTime(QDate(2011, 12, 29), QTime(23, 30));
            // Creation falls within an hour either side of the effective time, and for each ninth
            // row three days later still. Rows that lie close together can thus be created in a
            // different order from the one in which they take effect.
            const QDateTime created = effective.addSecs(qint64(random() % 7200) - 3600 + (i % 9 == 0 ? 3 * 86400 : 0));
            const auto stored = [&random](const QDateTime& time) {
                // About a third of the times use the two rarer forms: UTC with its mark, or a
                // blank as separator without milliseconds. The latter loses nothing, as the times
                // are whole seconds.
                switch (random() % 6) {
                    case 0: return time.toUTC().toString(Qt::ISODateWithMs);  // with "Z"
                    case 1: return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    default: return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
                }
            };
            // Each thirteenth row is stored without a creation time, starting with row 0.
            db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from, created_at) VALUES (?, ?, ?)"),
                        {QStringLiteral("row %1").arg(i), stored(effective), i % 13 == 0 ? QVariant() : QVariant(stored(created))});
            // Probes each row exactly at its start, a second before it, and one or two days away,
            // where a search that narrows by date could miss a neighbour.
            instants << effective << effective.addSecs(-1) << effective.addDays(1) << effective.addDays(-1) << effective.addDays(2);
        }
        BudgetRepositoryImpl repository;
        const QList<BudgetPeriodSettingsEntity> all = repository.getPeriodSettingsAsc().value();
        // Each row written here is readable, so a smaller number means the reader rejected one of
        // the stored forms.
        ASSERT_EQ(all.size(), 150);
        for (const QDateTime& instant : instants) {
            const std::optional<BudgetPeriodSettingsEntity> want = BudgetPeriodResolver::settingsAt(instant, all);
            const std::optional<BudgetPeriodSettingsEntity> got = repository.getPeriodSettingsAt(instant).value();
            // Stops at the first mismatch, since one fault could otherwise repeat over hundreds of
            // instants.
            ASSERT_EQ(got.has_value(), want.has_value()) << instant.toString(Qt::ISODateWithMs).toStdString();
            if (got) ASSERT_EQ(got->id, want->id) << instant.toString(Qt::ISODateWithMs).toStdString();
        }
    }
}

// The history read by column type gives what the row reader gives: same
// rows, same order, same fields, the phone's odd values included.
TEST_F(BudgetRepositoryTest, TypedHistoryReadGivesWhatTheRowReaderGives) {
    test::ScopedTimeZone zone("America/New_York");
    // SQL values for (budget, start_day, use_last_day_of_month, created_at).
    const char* const cases[] = {
        "500000, 1, 0, '2025-01-05T10:00:00.000'",
        "500000.5, 1, 0, '2025-01-06T10:00:00.000'",
        "'many', 25, 1, '2025-01-07T10:00:00.000'",
        "600000, 40, 1, '2025-01-08 08:00:00'",
        "600000, -3, 2, '2025-01-09T00:00:00Z'",
        "600000, 'x', 1.0, '2025-01-10T00:00:00+09:00'",
        "600000, 10.5, '1', 'not a time'",
        "600000, 5, 0, x'01'",
        "600000, 5, 0, '2025-03-09T02:30:00.000'",
        "600000, 5, 0, '2025-11-02T01:30:00.000123'",
        "600000, 5, 0, CAST(x'323032352dff' AS TEXT)",
        "700000, 7, 0, 1700000000",
        "0, 31, 1, '2025-12-31T23:59:59.999'",
    };
    // Seven of the thirteen rows are readable. A fractional or worded amount costs the row, and so
    // does a creation time that is no time, a blob, broken text or a number. An odd start day or
    // flag does not.
    for (const char* values : cases) {
        db->execute(QStringLiteral("INSERT INTO budget_history (budget, start_day, use_last_day_of_month, created_at) VALUES (%1)")
                        .arg(QString::fromUtf8(values)));
    }
    // Amount and time are fine here, so only the deletion mark can keep the row out.
    db->execute(QStringLiteral("INSERT INTO budget_history (budget, created_at, deleted_at) "
                               "VALUES (1, '2025-02-01T00:00:00.000', '2025-02-02T00:00:00.000')"));
    QList<BudgetHistoryEntity> want;
    for (const Row& row : db->query(QStringLiteral("SELECT id, budget, start_day, use_last_day_of_month, created_at FROM budget_history "
                                                   "WHERE deleted_at IS NULL ORDER BY created_at DESC"))) {
        try {
            want.append(BudgetHistoryEntity::fromMap(row));
        } catch (const RecordFormatError&) {
        }
    }
    test::LogCapture logs;
    BudgetHistoryDataSource history;
    const QList<BudgetHistoryEntity> got = history.getAll();
    ASSERT_EQ(got, want);
    ASSERT_EQ(got.size(), 7);  // six rows have no whole amount or no readable time
    // Equal instants may still differ in their time spec, which the list comparison above can
    // miss.
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].createdAt.timeSpec(), want[i].createdAt.timeSpec());
    // The newest row comes first. Its amount of 0 is a valid entry and not a missing one.
    EXPECT_EQ(got[0].startDay, 31);
    EXPECT_TRUE(got[0].useLastDayOfMonth);
    EXPECT_TRUE(logs.contains(QStringLiteral("type error: column budget is not an integer")));
    EXPECT_TRUE(logs.contains(QStringLiteral("without a readable created_at")));
    // The newest readable row by a day's end passes over the unreadable ones.
    const std::optional<BudgetHistoryEntity> atTheTenth = history.getBudgetAtDate(QDate(2025, 1, 10));
    // Midnight of the 10th at +09:00 is 10:00 on the 9th in New York, so this row is already in
    // effect by the end of the 10th.
    ASSERT_TRUE(atTheTenth.has_value());
    EXPECT_EQ(atTheTenth->startDay, 1);  // the text start day reads as the 1st
    // The flag was written as 1.0, which counts as true.
    EXPECT_TRUE(atTheTenth->useLastDayOfMonth);
    // The first row dates from 5 January, so the day before has no budget.
    EXPECT_EQ(history.getBudgetAtDate(QDate(2025, 1, 4)), std::nullopt);
}

// The budget record read by column type is what the row reader makes of the
// same row, for each kind of value a phone's row may hold.
TEST_F(BudgetRepositoryTest, TypedBudgetReadGivesWhatTheRowReaderGives) {
    test::ScopedTimeZone zone("Asia/Seoul");
    // SQL values for (monthly_budget, income, fixed_expenses, start_day,
    // use_last_day_of_month, created_at, updated_at).
    const char* const cases[] = {
        "3000000, 0, 0, 25, 0, '2025-01-05T10:00:00.000', '2025-01-05T10:00:00.000'",
        "NULL, 5, 7, 40, 1, '2025-01-05 10:00:00', '2025-01-05T01:00:00Z'",
        "2.5, 'x', 1.5, -2, 1.0, 'not a time', x'01'",
        "'many', 1, 1, 'x', 2, '2025-02-30T10:00:00.000', 17",
        "100, 0, 0, 10, '1', CAST(x'323032352dff' AS TEXT), '2025-01-05T10:00:00.000123+09:00'",
    };
    BudgetRepositoryImpl repository;
    // Rows pile up from case to case, so each pass also shows that the newest record is the
    // current one.
    for (const char* values : cases) {
        SCOPED_TRACE(values);
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, income, fixed_expenses, start_day, "
                                   "use_last_day_of_month, created_at, updated_at) VALUES (%1)")
                        .arg(QString::fromUtf8(values)));
        // Reads the row back from the table, so the expected entity is made from what the database
        // stored after any conversion, not from the text written above.
        const std::optional<Row> row = db->queryFirst(QStringLiteral("SELECT * FROM budgets ORDER BY id DESC LIMIT 1"));
        ASSERT_TRUE(row.has_value());
        const std::optional<BudgetEntity> got = repository.getCurrent().value();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, BudgetEntity::fromMap(*row));
    }
    const BudgetEntity last = *repository.getCurrent().value();
    EXPECT_EQ(last.monthlyBudget, 100);
    EXPECT_TRUE(last.useLastDayOfMonth);  // the column's affinity stores '1' as 1
    // The creation time holds broken bytes. Here that leaves the field empty, whereas in the
    // history it costs the row.
    EXPECT_EQ(last.createdAt, std::nullopt);
    // Any value in deleted_at marks a row as deleted, even text that is no time. All rows are
    // marked, or an older one could become current.
    db->execute(QStringLiteral("UPDATE budgets SET deleted_at = 'x'"));
    EXPECT_EQ(repository.getCurrent().value(), std::nullopt);
}

TEST_F(BudgetRepositoryTest, IncludedCategoriesAtAnInstant) {
    BudgetRepositoryImpl repository;
    BudgetPeriodSettingsEntity s;
    s.id = "f";
    s.effectiveFrom = at(2025, 4, 1, 0);
    s.includedCategoryIds = QStringList{"food"};
    ASSERT_TRUE(repository.savePeriodSettings(s).isSuccess());
    // An hour before the settings begin there is no filter, which is an empty optional.
    EXPECT_EQ(resolveIncludedCategoryIdsAt(repository, at(2025, 3, 31, 23)), std::nullopt);
    // The start itself is included: the settings hold from midnight on 1 April.
    EXPECT_EQ(resolveIncludedCategoryIdsAt(repository, at(2025, 4, 1, 0)), QStringList{"food"});
}

// Uses the bare environment and not the fixture, whose set-up would provide a database. Calls must
// then return a failure and not throw.
TEST(BudgetRepositoryClosedTest, AClosedDatabaseIsAFailureWithItsCause) {
    test::DatabaseTestEnv env;
    BudgetRepositoryImpl repository;
    const auto current = repository.getCurrent();
    ASSERT_TRUE(current.isFailure());
    EXPECT_EQ(current.message(), QStringLiteral("Failed to fetch budget"));
    // The message stays general here, so the cause has to be carried in the exception.
    EXPECT_TRUE(current.exception());
    // The cycle depends on the budget record for its start day, so the failure of that read comes
    // through with its own message.
    EXPECT_EQ(repository.getCycleAt(at(2025, 1, 1)).message(), QStringLiteral("Failed to fetch budget"));
    // Only the start is compared, because the cause follows the colon.
    EXPECT_TRUE(repository.save(BudgetEntity{.monthlyBudget = 1}).message().startsWith(QStringLiteral("Failed to save budget: ")));
}

}  // namespace
}  // namespace quillet
