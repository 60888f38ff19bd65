/*
 * Checks the providers that hand out calendar months: the personal one over stored expenses and a
 * saved budget, and those of a shared ledger over an overridden source factory. The personal
 * provider takes its month from the selected month, while for a shared ledger the month is part of
 * the provider's key. Both tests listen to a provider before awaiting its future, and run once per
 * calendar zone.
 */
#include "calendar_screen_env.h"
#include "scripted_calendar_source.h"

#include "core/shell/shell_providers.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/dashboard/domain/calendar_month_builder.h"
#include "features/dashboard/domain/selected_month_provider.h"

namespace quillet::test {
namespace {

class CalendarProvidersTest : public CalendarScreenTest {};

TEST_P(CalendarProvidersTest, ThePersonalCalendarFollowsTheSelectedMonthOverTheLedger) {
    ASSERT_TRUE(BudgetRepositoryImpl().save(BudgetEntity{.monthlyBudget = 30000}).isSuccess());
    addExpense(1500, QDateTime(QDate(2025, 4, 2), QTime(10, 0)));
    // Half an hour before April in local time; a month border taken in another zone could put this
    // expense in the wrong month.
    addExpense(800, QDateTime(QDate(2025, 3, 31), QTime(23, 30)));
    container->listen(calendarDataProvider, nullptr, [](const AsyncValue<CalendarMonthData>&) {});
    CalendarMonthData april = awaitTask(container->future(calendarDataProvider));
    EXPECT_EQ(april.month, QDate(2025, 4, 1));
    ASSERT_TRUE(april.day(QDate(2025, 4, 2)));
    EXPECT_EQ(april.day(QDate(2025, 4, 2))->totalSpent, 1500);
    // The 1500 is spent on the 2nd, so the 1st still gets 30000 / 30.
    EXPECT_EQ(april.day(QDate(2025, 4, 1))->dailyBudget, 1000);

    // The same provider is awaited again after the switch, so March must come from a rebuild and
    // not from the April value.
    container->setState(selectedMonthProvider, QDate(2025, 3, 1).startOfDay());
    const CalendarMonthData march = awaitTask(container->future(calendarDataProvider));
    EXPECT_EQ(march.month, QDate(2025, 3, 1));
    EXPECT_EQ(march.day(QDate(2025, 3, 31))->totalSpent, 800);

    // It does not follow the data version by itself; the personal family entry does.
    EXPECT_EQ(&calendarMonthDataProviderFor(LedgerRef::personal(), QDate(2020, 1, 1)), &calendarDataProvider);
    // The personal ledger gives one provider whatever month is asked, even one in 2020; a shared
    // ledger gets an entry of its own.
    EXPECT_NE(&calendarMonthDataProviderFor(LedgerRef::shared("g"), QDate(2025, 4, 1)), &calendarDataProvider);
}

TEST_P(CalendarProvidersTest, ASharedLedgersFailedReadIsTheProvidersError) {
    const auto& april = ledgerCalendarDataProvider(LedgerMonthKey(LedgerRef::shared("g1"), QDate(2025, 4, 1).startOfDay()));
    container->listen(april, nullptr, [](const AsyncValue<CalendarMonthData>&) {});
    try {
        awaitTask(container->future(april));
        ADD_FAILURE() << "a shared ledger without its data gave a month";
    } catch (const CalendarStateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Shared ledgers are not available on this desktop yet"));
    }

    // With the group's source installed, its months share one source per data version.
    auto source = std::make_shared<ScriptedCalendarSource>();
    source->strict = true;
    source->budgetOf = [](const BudgetCycle&) -> Result<qint64> { return Success<qint64>{30000}; };
    int made = 0;
    // The factory counts its calls in made, which is declared before the container and so outlives
    // it.
    ProviderContainer shared{{sharedLedgerCalendarSourceFactoryProvider.overrideWithValue(
        [source, &made](Ref&, const QString&) -> QCoro::Task<std::shared_ptr<LedgerCalendarSource>> {
            ++made;
            // The source is passed as a parameter because a coroutine keeps its parameters in its
            // own frame. A capture would stay in the lambda object, which is gone once this
            // statement ends.
            return [](std::shared_ptr<LedgerCalendarSource> ready) -> QCoro::Task<std::shared_ptr<LedgerCalendarSource>> {
                co_return ready;
            }(source);
        })}};
    const auto& may = ledgerCalendarDataProvider(LedgerMonthKey(LedgerRef::shared("g1"), QDate(2025, 5, 1).startOfDay()));
    shared.listen(april, nullptr, [](const AsyncValue<CalendarMonthData>&) {});
    shared.listen(may, nullptr, [](const AsyncValue<CalendarMonthData>&) {});
    // The source lists no cycles, so April itself is the cycle and 30000 / 30 gives 1000.
    EXPECT_EQ(awaitTask(shared.future(april)).day(QDate(2025, 4, 1))->dailyBudget, 1000);
    EXPECT_EQ(awaitTask(shared.future(may)).month, QDate(2025, 5, 1));
    EXPECT_EQ(made, 1);
    notifyExpenseDataChanged(shared);
    EXPECT_EQ(awaitTask(shared.future(april)).month, QDate(2025, 4, 1));
    // The notice begins a new data version, so the source is made once more; the count goes up by
    // one although two months are listened to.
    EXPECT_EQ(made, 2);
}

INSTANTIATE_TEST_SUITE_P(Zones, CalendarProvidersTest, ::testing::ValuesIn(kCalendarZones), zoneName);

}  // namespace
}  // namespace quillet::test
