/*
 * Checks the calendar source that reads the personal ledger, with real repositories over a test
 * database. Fixed expenses and budget period settings are written first, then a fresh source is
 * asked for payment days or for the settings at an instant. The budget repository counts and can
 * refuse its loads, which shows when the source reads again and how it takes a failure. The last
 * test needs no stored data: it checks the rules for days without spending and for the edges of a
 * budget cycle.
 */
#include "calendar_test_zones.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/data/personal_ledger_calendar_source.h"
#include "features/dashboard/domain/calendar_month_data.h"
#include "features/dashboard/domain/cycle_boundary.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "support/await_task.h"
#include "support/database_test_env.h"

namespace quillet::test {
namespace {

// The real budget repository, counting its loads of the period settings.
class CountingBudgetRepository : public BudgetRepositoryImpl {
public:
    int settingsLoads = 0;
    bool failSettings = false;
    Result<QList<BudgetPeriodSettingsEntity>> getPeriodSettingsAsc() override {
        // Counted before the failure is decided, so refused loads count too.
        ++settingsLoads;
        if (failSettings) return Failure(QStringLiteral("settings unreadable"));
        return BudgetRepositoryImpl::getPeriodSettingsAsc();
    }
};

class PersonalCalendarSourceTest : public CalendarZoneTest {
protected:
    void SetUp() override { db = awaitTask(ExpenseDatabase::instance().database()); }
    void TearDown() override { db.reset(); }

    // Skipped months are numbers of year and month together, such as 202403 for March 2024. The
    // template is dated 1 January 2024, earlier than the months the tests ask about.
    void addFixed(const QString& id, int paymentDay, bool excluded = false, QList<qint64> skipped = {}, bool active = true) {
        FixedExpense fixed;
        fixed.id = id;
        fixed.name = id;
        fixed.amount = 10000;
        fixed.paymentDay = paymentDay;
        fixed.isExcludedFromBudget = excluded;
        fixed.skippedMonths = std::move(skipped);
        fixed.isActive = active;
        fixed.createdAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        db->insert(QStringLiteral("fixed_expenses"), fixed.toMap());
    }
    // Each call makes a new source that has loaded nothing yet, while the counting repository is
    // shared by them all. Without an argument the source gets a working service; a test passes its
    // own getter to make the service absent or failing.
    PersonalLedgerCalendarSource source(PersonalLedgerCalendarSource::FixedExpenseServiceGetter fixed = {}) {
        if (!fixed) {
            fixed = [] {
                return std::make_shared<FixedExpenseService>(
                    std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>()));
            };
        }
        return PersonalLedgerCalendarSource(std::make_shared<ExpenseRepositoryImpl>(), budgets, std::move(fixed));
    }
    QList<int> paymentDays(PersonalLedgerCalendarSource& from, const QDate& month) {
        QList<int> days = awaitTask(from.paymentDaysInMonth(month)).values();
        // Sorted so that the comparison does not depend on the order in which the source's
        // collection gives its values.
        std::sort(days.begin(), days.end());
        return days;
    }

    DatabaseTestEnv env;
    std::shared_ptr<Database> db;
    std::shared_ptr<CountingBudgetRepository> budgets = std::make_shared<CountingBudgetRepository>();
};

// A payment day past the end of the month moves to its last day: 31 becomes 30 in April, 29 in
// February 2024 and 28 in February 2025. Two templates on the same day give one entry.
TEST_P(PersonalCalendarSourceTest, PaymentDaysFitShortMonthsSkipExcludedAndSkippedTemplatesAndComeOnce) {
    addFixed("rent", 31);
    addFixed("phone", 31);                    // the same day twice
    addFixed("gym", 15, /*excluded=*/true);   // not a budget payment
    addFixed("school", 5, false, {202403});   // skips March 2024
    addFixed("old", 20, false, {}, /*active=*/false);
    PersonalLedgerCalendarSource from = source();
    // The date only names the month: asked with 10 April, the source still returns the 5th.
    EXPECT_EQ(paymentDays(from, {2024, 4, 10}), (QList<int>{5, 30}));
    EXPECT_EQ(paymentDays(from, {2024, 2, 1}), (QList<int>{5, 29}));
    EXPECT_EQ(paymentDays(from, {2025, 2, 1}), (QList<int>{5, 28}));
    EXPECT_EQ(paymentDays(from, {2024, 3, 1}), (QList<int>{31}));

    // A service that cannot be had, or that throws, gives no payment days.
    PersonalLedgerCalendarSource none = source([] { return std::shared_ptr<FixedExpenseService>(); });
    EXPECT_TRUE(paymentDays(none, {2024, 4, 1}).isEmpty());
    PersonalLedgerCalendarSource throwing =
        source([]() -> std::shared_ptr<FixedExpenseService> { throw std::runtime_error("no ledger open"); });
    EXPECT_TRUE(paymentDays(throwing, {2024, 4, 1}).isEmpty());
}

TEST_P(PersonalCalendarSourceTest, SettingsAreLoadedOnceAndAnsweredPerInstant) {
    PersonalLedgerCalendarSource empty = source();
    // An empty table is a success without a value, which callers must tell apart from a failed
    // read.
    const Result<std::optional<CalendarBudgetSettings>> nothing = awaitTask(empty.settingsAt(QDate(2025, 4, 1).startOfDay()));
    ASSERT_TRUE(nothing.isSuccess());
    EXPECT_FALSE(nothing.value().has_value());

    const struct {
        const char* id;
        QDate from;
        std::optional<qint64> seed;
        bool rollover;
    } rows[] = {{"seeded-rollover", {2025, 3, 1}, 2000, true}, {"seeded", {2025, 3, 10}, 3000, false}, {"monthly", {2025, 3, 20}, std::nullopt, true}};
    qint64 minute = 0;
    for (const auto& row : rows) {
        BudgetPeriodSettingsEntity settings;
        settings.id = QString::fromLatin1(row.id);
        settings.effectiveFrom = row.from.startOfDay();
        // The rows are created at 9:00, 9:01 and 9:02, so no two share a creation time.
        settings.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, int(minute++)));
        settings.dailySeedAmount = row.seed;
        settings.rolloverEnabled = row.rollover;
        settings.includedCategoryIds = QStringList{QStringLiteral("food"), QStringLiteral("cafe")};
        ASSERT_TRUE(budgets->savePeriodSettings(settings).isSuccess());
    }
    // The counter is shared with the source used above and is set back, so that it covers the next
    // source alone.
    budgets->settingsLoads = 0;
    PersonalLedgerCalendarSource from = source();
    // Rows take effect at midnight and the question is asked for midnight too. The answer is the
    // latest row that has begun: 5 March falls to the row of 1 March, 12 March to that of the 10th
    // and 25 March to that of the 20th.
    const auto at = [&](const QDate& day) { return awaitTask(from.settingsAt(day.startOfDay())).value(); };
    const std::optional<CalendarBudgetSettings> cumulative = at({2025, 3, 5});
    ASSERT_TRUE(cumulative);
    // Cumulative needs both a daily seed and rollover; the two rows checked further down have one
    // of them each.
    EXPECT_TRUE(cumulative->isCumulative);
    EXPECT_EQ(cumulative->dailySeedAmount, 2000);
    EXPECT_EQ(cumulative->includedCategoryIds, (QSet<QString>{"food", "cafe"}));
    EXPECT_FALSE(at({2025, 3, 12})->isCumulative);  // a seed without rollover
    EXPECT_FALSE(at({2025, 3, 25})->isCumulative);  // rollover without a seed is the monthly mode
    EXPECT_FALSE(at({2025, 2, 1}).has_value());     // before every row
    // Going back to an earlier day after later ones gives the same answer, and the count of one
    // shows that all these questions were answered from a single load.
    EXPECT_EQ(at({2025, 3, 5}), cumulative);
    EXPECT_EQ(budgets->settingsLoads, 1);

    // Unreadable settings are no settings, never a failure.
    budgets->failSettings = true;
    // A new source is needed here, because the one above has its settings already and would not
    // meet the failure.
    PersonalLedgerCalendarSource failing = source();
    const Result<std::optional<CalendarBudgetSettings>> failed = awaitTask(failing.settingsAt(QDate(2025, 3, 5).startOfDay()));
    ASSERT_TRUE(failed.isSuccess());
    EXPECT_FALSE(failed.value().has_value());
}

TEST_P(PersonalCalendarSourceTest, NoSpendDaysAndCycleBoundaries) {
    const QDate today(2025, 4, 15);
    // Both expense flags are set together, so a day here has either counted spending or none at
    // all.
    const auto day = [&](QDate date, bool counted, bool isToday = false) {
        CalendarDayData data;
        data.date = date;
        data.hasIncludedExpense = counted;
        data.hasExpense = counted;
        data.isToday = isToday;
        return data;
    };
    // Today does not count as a day without spending, as it is not over yet; a past day does, and
    // a future day does not.
    EXPECT_FALSE(day(today, false, true).isNoSpendDay(today));
    EXPECT_TRUE(day(today.addDays(-1), false).isNoSpendDay(today));
    EXPECT_FALSE(day(today.addDays(-1), true).isNoSpendDay(today));
    EXPECT_FALSE(day(today.addDays(1), false).isNoSpendDay(today));
    EXPECT_TRUE(day(today.addDays(-1), false).isNoSpendDay());  // against the product clock

    // The cycle runs from 25 March to 24 April, so it starts in one of the two months asked about
    // and ends in the other. The day passed with the month does not matter.
    const BudgetCycle cycle = cycleOf({2025, 3, 25}, {2025, 4, 24}, 25);
    const CycleBoundary inMarch = CycleBoundary::of(cycle, {2025, 3, 1});
    const CycleBoundary inApril = CycleBoundary::of(cycle, {2025, 4, 30});
    EXPECT_TRUE(inMarch.startsInMonth);
    EXPECT_FALSE(inMarch.endsInMonth);
    EXPECT_FALSE(inApril.startsInMonth);
    EXPECT_TRUE(inApril.endsInMonth);
    // The two differ in both flags yet are equal, so equality looks at the cycle and not at the
    // month it was seen from. Equal values must also hash alike, or a set would keep the same
    // boundary twice.
    EXPECT_EQ(inMarch, inApril);
    EXPECT_EQ(qHash(inMarch), qHash(inApril));
    // Only the beginning and the end of the text are compared, which leaves the form of the
    // cycle's end date open.
    EXPECT_TRUE(inMarch.toString().startsWith(QStringLiteral("CycleBoundary(2025-03-25, ")));
    EXPECT_TRUE(inMarch.toString().endsWith(QStringLiteral(", startsInMonth=true, endsInMonth=false)")));
}

INSTANTIATE_TEST_SUITE_P(Zones, PersonalCalendarSourceTest, ::testing::ValuesIn(kCalendarZones), zoneName);

}  // namespace
}  // namespace quillet::test
