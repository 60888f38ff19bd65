/*
 * Loads the calendar's month data along two routes. The personal ledger uses one provider tied to
 * the selected month; a shared ledger uses a family keyed by ledger and month, which first obtains
 * a source from the source family and then runs the same builder over it. Shared sources come from
 * a factory provider whose default source answers with failures.
 */
#include "features/dashboard/domain/calendar_data_provider.h"

#include "core/shell/shell_providers.h"
#include "features/dashboard/data/personal_ledger_calendar_source.h"
#include "features/dashboard/domain/calendar_month_builder.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

const QString kSharedUnavailable = QStringLiteral("Shared ledgers are not available on this desktop yet");

// Fails with the same message from each call that returns a Result.
class SharedCalendarSourceUnavailable final : public LedgerCalendarSource {
public:
    bool isStrict() const override { return true; }
    QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime) override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime) override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle) override { co_return Failure(kSharedUnavailable); }
    // The return type has no room for a Failure, so the answer is an empty set.
    QCoro::Task<QSet<int>> paymentDaysInMonth(QDate) override { co_return QSet<int>{}; }
    QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime, QDateTime) override {
        co_return Failure(kSharedUnavailable);
    }
};

// Wraps a source that is already built as a task, the form the factory and the source family
// return.
QCoro::Task<std::shared_ptr<LedgerCalendarSource>> readyCalendarSource(std::shared_ptr<LedgerCalendarSource> source) {
    co_return source;
}

// The build keeps the source alive for as long as it runs.
QCoro::Task<CalendarMonthData> buildOver(std::shared_ptr<LedgerCalendarSource> source, QDate month) {
    CalendarMonthData data = co_await buildCalendarMonthData(month, *source);
    co_return data;
}

}  // namespace

const FutureProvider<CalendarMonthData> calendarDataProvider{
    [](Ref& ref) -> QCoro::Task<CalendarMonthData> {
        // Watching the month rebuilds the data when another month is selected.
        const QDate month = ref.watch(selectedMonthProvider).date();
        return buildOver(personalLedgerCalendarSourceFrom(ref), month);
    },
    QStringLiteral("calendarDataProvider"), /*autoDispose=*/true};

const ValueProvider<SharedLedgerCalendarSourceFactory> sharedLedgerCalendarSourceFactoryProvider{
    [](Ref&) -> SharedLedgerCalendarSourceFactory {
        // The group id is ignored: this default gives the same kind of source for any group.
        return [](Ref&, const QString&) { return readyCalendarSource(std::make_shared<SharedCalendarSourceUnavailable>()); };
    },
    QStringLiteral("sharedLedgerCalendarSourceFactoryProvider")};

const FutureFamilyProvider<std::shared_ptr<LedgerCalendarSource>, LedgerRef> ledgerCalendarSourceProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::shared_ptr<LedgerCalendarSource>> {
        // Watched before the branch, so a new data version rebuilds the source for personal and
        // shared ledgers alike.
        ref.watch(expenseDataVersionProvider);
        if (ledger.sharedGroupId) return ref.watch(sharedLedgerCalendarSourceFactoryProvider)(ref, *ledger.sharedGroupId);
        return readyCalendarSource(personalLedgerCalendarSourceFrom(ref));
    },
    QStringLiteral("ledgerCalendarSourceProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<CalendarMonthData, LedgerMonthKey> ledgerCalendarDataProvider{
    [](Ref& ref, const LedgerMonthKey& key) -> QCoro::Task<CalendarMonthData> {
        const auto& sourceProvider = ledgerCalendarSourceProvider(key.ledger());
        const AsyncValue<std::shared_ptr<LedgerCalendarSource>> current = ref.watch(sourceProvider);
        ProviderContainer* container = &ref.container();
        // The coroutine takes its inputs as parameters, which are copied into its frame; captures
        // would live in the temporary closure and dangle after a suspension. The provider is
        // passed by address, so it must outlive the await.
        return [](ProviderContainer* container, const FutureProvider<std::shared_ptr<LedgerCalendarSource>>* provider,
                  std::shared_ptr<LedgerCalendarSource> ready, QDate month) -> QCoro::Task<CalendarMonthData> {
            std::shared_ptr<LedgerCalendarSource> source = ready;
            // Null while the source is loading or when it has no value; the provider's future is
            // then awaited.
            if (!source) {
                std::shared_ptr<LedgerCalendarSource> awaited = co_await container->future(*provider);
                source = std::move(awaited);
            }
            CalendarMonthData data = co_await buildCalendarMonthData(month, *source);
            co_return data;
        }(container, &sourceProvider, current.isLoading ? nullptr : current.value.value_or(nullptr), key.month().date());
    },
    QStringLiteral("ledgerCalendarDataProvider"), /*autoDispose=*/true};

// For a ledger that is not shared `month` has no effect: calendarDataProvider follows the selected
// month.
const FutureProvider<CalendarMonthData>& calendarMonthDataProviderFor(const LedgerRef& ledger, const QDate& month) {
    if (!ledger.isShared()) return calendarDataProvider;
    return ledgerCalendarDataProvider(LedgerMonthKey(ledger, month.startOfDay()));
}

}  // namespace quillet
