#include "features/budget/domain/budget_cycle_picker.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Picker = BudgetCyclePicker;

BudgetHistoryEntity historyRow(const QDate& created, int startDay, bool lastDay = false) {
    return BudgetHistoryEntity{std::nullopt, 1000000, startDay, lastDay, QDateTime(created, QTime(9, 30))};
}

struct Ledger {
    const char* name;
    QList<BudgetHistoryEntity> historyNewestFirst;
    Picker::EarliestExpense earliest;
    Picker::CurrentSettings current;
};

// A calendar month's window asks the picker for what the whole list holds
// in that month: the same cycles, cut the same way, in the same order.
void expectEveryMonthMatchesTheWholeList(const Ledger& ledger, const QDateTime& now) {
    const QList<BudgetCycle> all = Picker::listAllCycles(ledger.historyNewestFirst, ledger.earliest, ledger.current, now);
    ASSERT_FALSE(all.isEmpty()) << ledger.name;
    for (QDate month(now.date().year() - 26, 1, 1); month <= now.date().addMonths(2); month = month.addMonths(1)) {
        const QDateTime from = month.startOfDay();
        const QDateTime to(month.addMonths(1).addDays(-1), QTime(23, 59, 59));
        EXPECT_EQ(Picker::cyclesOverlapping(ledger.historyNewestFirst, ledger.earliest, ledger.current, now, {from, to}),
                  cyclesOverlapping(all, from, to))
            << ledger.name << " " << month.toString(Qt::ISODate).toStdString();
    }
}

std::vector<Ledger> ledgersAround(const QDate& today) {
    Picker::EarliestExpense twentyYearsBack{true, false, QDateTime(today.addYears(-20), QTime(8, 0))};
    Picker::EarliestExpense none{true, false, std::nullopt};
    return {
        // Start-day changes: 1st, then the 25th three years ago, the 31st last
        // spring, and the current settings on the last day of the month.
        {"start-day changes",
         {historyRow(today.addMonths(-8), 31), historyRow(today.addYears(-3), 25), historyRow(today.addYears(-19), 1)},
         twentyYearsBack,
         {true, 1000000, 10, true}},
        // Two changes on one day, the later one kept.
        {"same-day changes",
         {historyRow(today.addMonths(-30), 5), historyRow(today.addMonths(-30), 20), historyRow(today.addYears(-6), 15)},
         none,
         {true, 1000000, 5, false}},
        // No history: cycles back to the earliest expense (19 years at most).
        {"backfill", {}, twentyYearsBack, {true, 1000000, 25, false}},
        // One row 22 years ago: its range reaches back 27 years, past the
        // 240 cycles one range may hold.
        {"capped range", {historyRow(today.addYears(-22), 12)}, {false, false, std::nullopt}, {true, 1000000, 12, false}},
    };
}

TEST(BudgetCyclePickerWindowTest, AMonthsCyclesAreTheWholeListsCyclesOfThatMonth) {
    for (const char* zone : {"Asia/Seoul", "America/New_York", "Europe/London"}) {
        test::ScopedTimeZone scoped(zone);
        // A day just after a daylight-saving change and one in winter.
        for (const QDateTime& now : {QDateTime(QDate(2026, 3, 9), QTime(0, 30)), QDateTime(QDate(2025, 11, 2), QTime(23, 0))}) {
            for (const Ledger& ledger : ledgersAround(now.date())) {
                SCOPED_TRACE(zone);
                expectEveryMonthMatchesTheWholeList(ledger, now);
            }
        }
    }
}

// The walk converts one day start per cycle; what it lists is still each
// setting's own cycles: every cycle lies inside the cycle its settings cut
// around its start (whole unless a change of settings cuts it), and the list
// tiles the time, each cycle starting one millisecond after the one before
// (but where a range stops at its 240 cycles).
// São Paulo moved its clocks at midnight until 2019, so some days there
// begin at 01:00.
TEST(BudgetCyclePickerWindowTest, TheListedCyclesTileTheTimeAndAreTheirSettingsCycles) {
    for (const char* zone : {"Asia/Seoul", "America/New_York", "America/Sao_Paulo"}) {
        test::ScopedTimeZone scoped(zone);
        for (const QDateTime& now : {QDateTime(QDate(2026, 3, 9), QTime(0, 30)), QDateTime(QDate(2018, 11, 4), QTime(1, 0))}) {
            for (const Ledger& ledger : ledgersAround(now.date())) {
                SCOPED_TRACE(std::string(zone) + " " + ledger.name + " " + now.toString(Qt::ISODate).toStdString());
                const QList<BudgetCycle> all = Picker::listAllCycles(ledger.historyNewestFirst, ledger.earliest, ledger.current, now);
                ASSERT_FALSE(all.isEmpty());
                int cut = 0;
                int gaps = 0;
                for (qsizetype i = 0; i < all.size(); ++i) {
                    const BudgetCycle& cycle = all[i];
                    const BudgetCycle whole = BudgetCycleService::cycleContaining(cycle.start, cycle.startDay, cycle.useLastDayOfMonth);
                    ASSERT_LE(whole.start, cycle.start) << cycle.toString().toStdString();
                    ASSERT_LE(cycle.end, whole.end) << cycle.toString().toStdString();
                    if (!(cycle == whole)) ++cut;
                    if (i > 0) {
                        ASSERT_LT(all[i - 1].end, cycle.start) << cycle.toString().toStdString();
                        if (all[i - 1].end.addMSecs(1) != cycle.start) ++gaps;
                    }
                    EXPECT_EQ(cycle.start.time(), cycle.start.date().startOfDay().time());
                }
                EXPECT_LE(cut, 2 * (ledger.historyNewestFirst.size() + 1));
                EXPECT_LE(gaps, 1);  // only where a range's 240 cycles end before the current one
                EXPECT_TRUE(all.last().contains(now));
            }
        }
    }
}

// The first moment of a cycle alone is the start of the whole cycle, in
// zones whose clocks move at 02:00, at midnight, or never.
TEST(BudgetCyclePickerWindowTest, ACyclesStartAloneIsTheStartOfTheWholeCycle) {
    for (const char* zone : {"Asia/Seoul", "America/New_York", "America/Sao_Paulo"}) {
        test::ScopedTimeZone scoped(zone);
        for (const bool lastDay : {false, true}) {
            for (int startDay : {-1, 1, 4, 15, 28, 29, 30, 31, 40}) {
                for (QDateTime instant(QDate(2017, 9, 30), QTime(23, 30)); instant.date() < QDate(2019, 4, 1); instant = instant.addSecs(86400 * 3 + 3600 * 5)) {
                    const BudgetCycle whole = BudgetCycleService::cycleContaining(instant, startDay, lastDay);
                    ASSERT_EQ(BudgetCycleService::cycleStartContaining(instant, startDay, lastDay), whole.start)
                        << zone << " day " << startDay << " at " << instant.toString(Qt::ISODate).toStdString();
                    ASSERT_TRUE(whole.contains(instant));
                }
            }
        }
    }
}

TEST(BudgetCyclePickerWindowTest, AWindowAcrossAStartDayChangeGetsTheCyclesOfBothSettings) {
    test::ScopedTimeZone scoped("America/New_York");
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    const QList<BudgetHistoryEntity> history{historyRow(QDate(2025, 11, 3), 25), historyRow(QDate(2020, 1, 1), 1)};
    const Picker::CurrentSettings current{true, 1000000, 25, false};
    const Picker::EarliestExpense earliest{true, false, QDateTime(QDate(2019, 6, 1), QTime(0, 0))};
    const QDateTime from = QDate(2025, 10, 1).startOfDay();
    const QDateTime to(QDate(2025, 12, 31), QTime(23, 59, 59));
    const QList<BudgetCycle> window = Picker::cyclesOverlapping(history, earliest, current, now, {from, to});
    EXPECT_EQ(window, cyclesOverlapping(Picker::listAllCycles(history, earliest, current, now), from, to));
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(window.first().startDay, 1);
    EXPECT_EQ(window.last().startDay, 25);
}

}  // namespace
}  // namespace quillet
