/*
 * Checks the search address that opens from a budget figure, and which categories it carries. The
 * first test calls the URL builders directly with a given time. The fixture tests save budget
 * period settings in a database, run the navigation against a real navigator, and read the address
 * it ended up at. For the personal ledger the categories come from the saved settings; for a
 * shared ledger they come from the caller. The last test runs without an open database to reach
 * the fallback.
 */
#include "features/expense/expense_store_test_env.h"

#include "app/navigator/desktop_navigator.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/expense_search/presentation/desktop/budget_included_search_nav.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

QDateTime at(int month, int day, int hour = 0) { return QDateTime(QDate(2024, month, day), QTime(hour, 0)); }
// The end is inclusive, at the last millisecond of the last day, which is the form the expected
// cycleEnd values take.
BudgetCycle cycle(QDate first, QDate last) { return BudgetCycle{first.startOfDay(), QDateTime(last, QTime(23, 59, 59, 999))}; }

TEST(BudgetIncludedSearchUrlTest, TheCycleEndsTodayAtTheLatestAndCarriesIdsAndLedger) {
    struct Case {
        BudgetCycle cycle;
        std::optional<QStringList> ids;
        LedgerRef ledger;
        QString want;
    };
    // Mid-morning on 15 March: the first cycle is still running, the February ones are over.
    const QDateTime now = at(3, 15, 10);
    const Case cases[] = {
        // running, ends next week: searched up to today's last millisecond
        {cycle({2024, 3, 1}, {2024, 3, 22}), std::nullopt, LedgerRef::personal(),
         "/expense/search?autoFocus=false&cycleStart=2024-03-01T00%3A00%3A00.000&cycleEnd=2024-03-15T23%3A59%3A59.999"},
        // finished: its own end; ids joined and encoded as one component
        {cycle({2024, 2, 1}, {2024, 2, 29}), QStringList{"cafe", "food"}, LedgerRef::personal(),
         "/expense/search?autoFocus=false&cycleStart=2024-02-01T00%3A00%3A00.000&cycleEnd=2024-02-29T23%3A59%3A59.999"
         "&categoryIds=cafe%2Cfood"},
        {cycle({2024, 2, 1}, {2024, 2, 29}), QStringList{}, LedgerRef::shared("g 1&x"),
         "/expense/search?autoFocus=false&cycleStart=2024-02-01T00%3A00%3A00.000&cycleEnd=2024-02-29T23%3A59%3A59.999"
         "&groupId=g%201%26x"},
    };
    // The last case has an empty id list and expects no categoryIds at all, the same as with no
    // list. Its ledger id "g 1&x" must come out as g%201%26x, or the ampersand would start a new
    // parameter.
    for (const Case& c : cases)
        EXPECT_EQ(BudgetIncludedSearchNav::buildCycleSearchUrl(c.cycle, c.ids, c.ledger, now), c.want);
    // A single day is given as year, month and day without padding, so March is 3 and not 03.
    EXPECT_EQ(BudgetIncludedSearchNav::buildTodaySearchUrl(QStringList{"a&b"}, LedgerRef::shared("g1"), now),
              "/expense/search?autoFocus=false&year=2024&month=3&day=15&categoryIds=a%26b&groupId=g1");
}

class BudgetIncludedSearchNavTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        // The navigator needs a first screen, since the tests pass topScreen() to the calls under
        // test.
        navigator.go(QStringLiteral("/"));
    }
    // Saves the settings that apply from the given time on. With nullopt the search carries no
    // category filter.
    void include(const QString& id, const QDateTime& from, std::optional<QStringList> ids) {
        BudgetPeriodSettingsEntity settings;
        settings.id = id;
        settings.effectiveFrom = from;
        settings.includedCategoryIds = std::move(ids);
        ASSERT_TRUE(BudgetRepositoryImpl().savePeriodSettings(settings).isSuccess());
    }
    // Waits for the navigation to finish before reading the location, which would otherwise still
    // be the old one.
    QString pushed(QCoro::Task<> task) {
        awaitTask(std::move(task));
        return navigator.currentLocation();
    }

    // The clock is declared first and the navigator last, because the navigator is built on the
    // container and must be destroyed before it.
    FakeClock clock{at(3, 15, 10)};
    ProviderContainer container;
    DesktopNavigator navigator{container, [](const PageContext&) { return new QWidget; }};
};

// Two settings are stored, so taking the newest for every cycle would fail: February must find
// food and cafe, sorted to cafe, food, although March has since dropped the list.
TEST_F(BudgetIncludedSearchNavTest, APersonalCycleCountsTheCategoriesIncludedWhenItRan) {
    include("feb", at(2, 1), QStringList{"food", "cafe"});
    include("mar", at(3, 1), std::nullopt);
    const BudgetCycle february = cycle({2024, 2, 1}, {2024, 2, 29});
    // Ids the caller passes do not count for the personal ledger.
    EXPECT_EQ(pushed(BudgetIncludedSearchNav::open(navigator.topScreen(), container, february, QStringList{"x"}, LedgerRef::personal())),
              BudgetIncludedSearchNav::buildCycleSearchUrl(february, QStringList{"cafe", "food"}, LedgerRef::personal(), clock.now()));
    // The cycle runs to 31 March, but the expected end is 15 March, the day of the fixed clock.
    const BudgetCycle march = cycle({2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(pushed(BudgetIncludedSearchNav::open(navigator.topScreen(), container, march, std::nullopt, LedgerRef::personal())),
              "/expense/search?autoFocus=false&cycleStart=2024-03-01T00%3A00%3A00.000&cycleEnd=2024-03-15T23%3A59%3A59.999");
    // A shared ledger sorts what its screen passes.
    EXPECT_EQ(pushed(BudgetIncludedSearchNav::openToday(navigator.topScreen(), container, QStringList{"z", "b"}, LedgerRef::shared("g1"))),
              "/expense/search?autoFocus=false&year=2024&month=3&day=15&categoryIds=b%2Cz&groupId=g1");
}

TEST_F(BudgetIncludedSearchNavTest, BudgetSettingsFromTheReportOnlyLog) {
    LogCapture logs;
    awaitTask(openBasicBudgetSettings());
    EXPECT_TRUE(logs.contains("[openBasicBudgetSettings] desktop: budget settings is mobile-only, tap ignored"));
    // A depth of 1 means that only the first screen is there and nothing was pushed.
    EXPECT_EQ(navigator.depth(), 1);
}

// Does not use the fixture, so that the settings cannot be read. The search must still open,
// without categoryIds; the caller's "food" is not used as a substitute, as this is the personal
// ledger.
TEST(BudgetIncludedSearchNavClosedTest, UnreadableSettingsSearchEveryCategory) {
    DatabaseTestEnv env;  // never opened: every budget read fails
    FakeClock clock{at(3, 15, 10)};
    ProviderContainer container;
    DesktopNavigator navigator{container, [](const PageContext&) { return new QWidget; }};
    navigator.go(QStringLiteral("/"));
    LogCapture logs;
    awaitTask(BudgetIncludedSearchNav::openToday(navigator.topScreen(), container, QStringList{"food"}, LedgerRef::personal()));
    EXPECT_EQ(navigator.currentLocation(), "/expense/search?autoFocus=false&year=2024&month=3&day=15");
    EXPECT_TRUE(logs.contains("[BudgetIncludedSearchNav] getPeriodSettingsAsc failed → 전체 카테고리 폴백"));
}

}  // namespace
}  // namespace quillet::test
